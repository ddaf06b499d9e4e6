#pragma once
#include "game/daily/BaseEventTracker.h"
#include "platform/core/Routine.h"

namespace Gearmend {

// A whole car restored quickly and well: a count of timeTreshold seconds restarts with each game; a game
// completed in time is judged at completion, one still running when the time is up is judged then. Judged:
// the car's overall precision at or above precisionTreshold counts one, else a failure.
class RepairTimeTracker : public BaseEventTracker {
 public:
  float precisionTreshold = 0.9f;
  float timeTreshold = 300;  // seconds

  int SetTresholds(Quest* quest, float multiplier) override;
  // Also stops a running count, so a finished or discarded quest is judged no more.
  void StopTracking() override;
  bool timePassed() const { return _timePassed; }
  bool counting() const { return _count.IsRunning(); }

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Started(int phase);
  void Completed(float precision, int power);
  void Judge();
  gm::Routine Count();

  float _baseTimeTreshold = 300;
  bool _baseTaken = false;
  bool _timePassed = false;
  gm::RoutineHandle _count;
};

}  // namespace Gearmend
