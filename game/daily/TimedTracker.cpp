/*
 * Lets a timer and the end of the work compete for one judgement. BeginCount clears _timePassed
 * and starts the timer; whichever of Count and EndCount comes first sets the flag and calls Judge.
 */
#include "game/daily/TimedTracker.h"

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"

namespace Gearmend {

int TimedTracker::SetTresholds(Quest* quest, float multiplier) {
  BaseEventTracker::SetTresholds(quest, multiplier);
  _timeTresholdScale.Apply(timeTreshold, multiplier);
  return static_cast<int>(timeTreshold);
}

void TimedTracker::StopTracking() {
  StopRoutine(_count);
  _count = {};
  BaseEventTracker::StopTracking();
}

void TimedTracker::BeginCount() {
  StopRoutine(_count);
  // Reopens the judgement that the previous count closed.
  _timePassed = false;
  _count = StartRoutine(Count());
}

gm::Routine TimedTracker::Count() {
  co_await gm::WaitSeconds(timeTreshold);
  _timePassed = true;
  Judge();
}

void TimedTracker::EndCount() {
  StopRoutine(_count);
  _count = {};
  if (_timePassed) return;
  // Set before judging, so a second end without a new BeginCount is ignored.
  _timePassed = true;
  Judge();
}

void TimedTracker::Judge() {
  RepairableObject* car = Manager::RepairableObject();
  if (!car) return;
  if (Precision(*car) >= precisionTreshold)
    Inform(1);
  else
    InformFail();
}

}  // namespace Gearmend
