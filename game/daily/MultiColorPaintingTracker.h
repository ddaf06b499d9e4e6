#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// Ending the painting phase with at least colorsToUse colours used counts one.
class MultiColorPaintingTracker : public BaseEventTracker {
 public:
  int colorsToUse = 2;
  int SetTresholds(Quest* quest, float multiplier) override;

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Ended(int phase);

  int _phase = 1;
};

}  // namespace Gearmend
