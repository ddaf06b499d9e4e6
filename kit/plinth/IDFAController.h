#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Task.h"

namespace Tarnwick {

// The game's request for the advertising-identifier consent, made when the remote switch "IDFA_DISABLED"
// allows it; afterwards "idfa_showed" is stored as "True". Runs only when a scene calls Initialize.
class IDFAController : public gm::Component {
 public:
  static constexpr const char* SHOWED_SAVE_KEY = "idfa_showed";

  // The request's end (invalid when no request was made).
  gm::Task<void> Initialize();
  bool shown() const { return shown_; }

 private:
  static gm::Task<void> Ask(gm::Ref<IDFAController> self);
  bool shown_ = false;
};

}  // namespace Tarnwick
