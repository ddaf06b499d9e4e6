#pragma once
#include "game/daily/PhaseEndTracker.h"

namespace Gearmend {

// Ending the painting phase with at least colorsToUse colours used counts one.
class MultiColorPaintingTracker : public PhaseEndTracker {
 public:
  int colorsToUse = 2;
  int SetTresholds(Quest* quest, float multiplier) override;

 protected:
  void PhaseEnded(int phase) override;

 private:
  int _phase = 1;
};

}  // namespace Gearmend
