#pragma once
#include "platform/core/Component.h"

namespace Gearmend {

// Switches its own object off when created: for elements that only other platforms show.
class HideOnAndroid : public gm::Component {
 protected:
  void OnCreate() override;
};

}  // namespace Gearmend
