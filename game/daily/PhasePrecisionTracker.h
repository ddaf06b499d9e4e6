#pragma once
#include "game/daily/PhaseEndTracker.h"

namespace Gearmend {

// Ending phase `phase` at or above precisionTreshold counts one, once per game; below it is a failure, and a
// later end of the phase (after fixing) is judged again.
class PhasePrecisionTracker : public PhaseEndTracker {
 public:
  int phase = 0;
  float precisionTreshold = 0.8f;
  int SetTresholds(Quest* quest, float multiplier) override;

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;
  void PhaseEnded(int p) override;

 private:
  void Started(int phase);

  ScaledTreshold _precisionTresholdScale;
  bool _handled = false;
};

}  // namespace Gearmend
