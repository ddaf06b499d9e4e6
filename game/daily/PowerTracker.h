#pragma once
#include "game/daily/PhaseEndTracker.h"

namespace Gearmend {

// Ending the dyno phase with the car's power ratio at or above powerRatioTreshold counts one; below it is a
// failure. Drawn only once the dyno is unlocked.
class PowerTracker : public PhaseEndTracker {
 public:
  float powerRatioTreshold = 0.8f;
  bool IsAvaible() override;
  int SetTresholds(Quest* quest, float multiplier) override;

 protected:
  void PhaseEnded(int phase) override;

 private:
  int _phase = 3;
  ScaledTreshold _powerRatioTresholdScale;
};

}  // namespace Gearmend
