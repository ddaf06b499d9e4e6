#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// A colour bought, or tried for a video, counts one; drawn only while at least availabilityTreschold colours
// are locked.
class ColorBuyingTracker : public BaseEventTracker {
 public:
  int availabilityTreschold = 3;
  bool IsAvaible() override;

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Bought();
};

}  // namespace Gearmend
