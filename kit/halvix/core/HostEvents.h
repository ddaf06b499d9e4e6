#pragma once
#include "platform/core/Event.h"

namespace Halvix::Utility {

// The per-frame and application events the frame host re-publishes to the kits.
struct HostEvents {
  gm::Event<> FrameEvent;
  gm::Event<> LateFrameEvent;
  gm::Event<bool> ApplicationPauseEvent;  // paused
  gm::Event<bool> ApplicationFocusEvent;  // hasFocus
  gm::Event<> ApplicationQuitEvent;
  gm::Event<> DisableEvent;
};

}  // namespace Halvix::Utility
