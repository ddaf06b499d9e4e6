#pragma once
#include "game/daily/BaseEventTracker.h"
#include "platform/core/Routine.h"

namespace Gearmend {

// Phase `phase` finished quickly and well: a count of timeTreshold seconds starts when the phase begins; a
// phase ended in time is judged at its end, one still running when the time is up is judged then (normally
// a failure). Judged: the car's phase precision at or above precisionTreshold counts one, else a failure.
class PhaseTimeTracker : public BaseEventTracker {
 public:
  int phase = 0;
  float precisionTreshold = 0.9f;
  float timeTreshold = 60;  // seconds

  int SetTresholds(Quest* quest, float multiplier) override;
  // Also stops a running count, so a finished or discarded quest is judged no more.
  void StopTracking() override;
  bool timePassed() const { return _timePassed; }
  bool counting() const { return _count.IsRunning(); }

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void PhaseBegun(int p);
  void Ended(int p);
  void Judge();
  gm::Routine Count();

  float _baseTimeTreshold = 60;
  bool _baseTaken = false;
  bool _timePassed = true;
  gm::RoutineHandle _count;
};

}  // namespace Gearmend
