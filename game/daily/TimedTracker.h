#pragma once
#include "game/daily/BaseEventTracker.h"
#include "platform/core/Routine.h"

namespace Gearmend {

class RepairableObject;

// A piece of work done quickly and well: a count of timeTreshold seconds starts when the work begins; work
// ended in time is judged at its end, work still running when the time is up is judged then (normally a
// failure). Judged: the car's precision for the work at or above precisionTreshold counts one, else a
// failure.
class TimedTracker : public BaseEventTracker {
 public:
  float precisionTreshold = 0.9f;
  float timeTreshold = 60;  // seconds

  // Scales the time; the description shows whole seconds.
  int SetTresholds(Quest* quest, float multiplier) override;
  // Also stops a running count, so a finished or discarded quest is judged no more.
  void StopTracking() override;
  bool timePassed() const { return _timePassed; }
  bool counting() const { return _count.IsRunning(); }

 protected:
  explicit TimedTracker(float seconds) : timeTreshold(seconds) {}
  // The precision the judgement reads.
  virtual float Precision(const RepairableObject& car) const = 0;
  void BeginCount();
  // Judges work ended before its time was up (once).
  void EndCount();

  bool _timePassed = false;

 private:
  void Judge();
  gm::Routine Count();

  ScaledTreshold _timeTresholdScale;
  gm::RoutineHandle _count;
};

}  // namespace Gearmend
