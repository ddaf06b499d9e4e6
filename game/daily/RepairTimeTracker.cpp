#include "game/daily/RepairTimeTracker.h"

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"

namespace Gearmend {

int RepairTimeTracker::SetTresholds(Quest* quest, float multiplier) {
  BaseEventTracker::SetTresholds(quest, multiplier);
  if (!_baseTaken) {
    _baseTimeTreshold = timeTreshold;
    _baseTaken = true;
  }
  timeTreshold = _baseTimeTreshold * multiplier;
  return static_cast<int>(timeTreshold);
}

void RepairTimeTracker::StopTracking() {
  StopRoutine(_count);
  _count = {};
  BaseEventTracker::StopTracking();
}

void RepairTimeTracker::SubscribeEvents() {
  UnsubscribeEvents();
  Manager::OnGameStarted.Add(this, &RepairTimeTracker::Started);
  Manager::OnGameComplete.Add(this, &RepairTimeTracker::Completed);
}

void RepairTimeTracker::UnsubscribeEvents() {
  Manager::OnGameStarted.Remove(this, &RepairTimeTracker::Started);
  Manager::OnGameComplete.Remove(this, &RepairTimeTracker::Completed);
}

void RepairTimeTracker::Started(int) {
  StopRoutine(_count);
  _timePassed = false;
  _count = StartRoutine(Count());
}

gm::Routine RepairTimeTracker::Count() {
  co_await gm::WaitSeconds(timeTreshold);
  _timePassed = true;
  Judge();
}

void RepairTimeTracker::Completed(float, int) {
  StopRoutine(_count);
  _count = {};
  if (!_timePassed) Judge();
}

void RepairTimeTracker::Judge() {
  RepairableObject* car = Manager::RepairableObject();
  if (!car) return;
  if (car->Precision() >= precisionTreshold)
    Inform(1);
  else
    InformFail();
}

}  // namespace Gearmend
