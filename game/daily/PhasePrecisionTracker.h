#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// Ending phase `phase` at or above precisionTreshold counts one, once per game; below it is a failure, and a
// later end of the phase (after fixing) is judged again.
class PhasePrecisionTracker : public BaseEventTracker {
 public:
  int phase = 0;
  float precisionTreshold = 0.8f;
  int SetTresholds(Quest* quest, float multiplier) override;

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Started(int phase);
  void Ended(int phase);

  float _basePrecisionTreshold = 0.8f;
  bool _handled = false;
  bool _baseTaken = false;
};

}  // namespace Gearmend
