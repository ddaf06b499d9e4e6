#pragma once
#include "game/daily/TimedTracker.h"

namespace Gearmend {

// Phase `phase` finished quickly and well: the count starts when the phase begins (the first phase with the
// game) and the car's phase precision is judged. Nothing is judged of a phase already running when the
// quest begins.
class PhaseTimeTracker : public TimedTracker {
 public:
  int phase = 0;

  // Nothing is judged before the phase has begun.
  PhaseTimeTracker() : TimedTracker(60) { _timePassed = true; }
  int SetTresholds(Quest* quest, float multiplier) override;

 protected:
  float Precision(const RepairableObject& car) const override;
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void PhaseBegun(int p);
  void Ended(int p);
};

}  // namespace Gearmend
