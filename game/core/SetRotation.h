#pragma once
#include "game/core/BaseObject.h"

namespace Gearmend {

// Turns its object to face straight down (90 degrees about x, in world space) when created.
class SetRotation : public BaseObject {
 protected:
  void OnCreate() override;
};

}  // namespace Gearmend
