#include "game/daily/PhaseTimeTracker.h"

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"

namespace Gearmend {

int PhaseTimeTracker::SetTresholds(Quest* quest, float multiplier) {
  BaseEventTracker::SetTresholds(quest, multiplier);
  if (!_baseTaken) {
    _baseTimeTreshold = timeTreshold;
    _baseTaken = true;
  }
  timeTreshold = _baseTimeTreshold * multiplier;
  // Nothing is judged before the phase has begun.
  _timePassed = true;
  return static_cast<int>(timeTreshold);
}

void PhaseTimeTracker::StopTracking() {
  StopRoutine(_count);
  _count = {};
  BaseEventTracker::StopTracking();
}

void PhaseTimeTracker::SubscribeEvents() {
  UnsubscribeEvents();
  // The first phase begins with the game.
  if (phase == 0)
    Manager::OnGameStarted.Add(this, &PhaseTimeTracker::PhaseBegun);
  else
    Manager::OnPhaseChange.Add(this, &PhaseTimeTracker::PhaseBegun);
  Manager::OnPhaseEnded.Add(this, &PhaseTimeTracker::Ended);
}

void PhaseTimeTracker::UnsubscribeEvents() {
  Manager::OnGameStarted.Remove(this, &PhaseTimeTracker::PhaseBegun);
  Manager::OnPhaseChange.Remove(this, &PhaseTimeTracker::PhaseBegun);
  Manager::OnPhaseEnded.Remove(this, &PhaseTimeTracker::Ended);
}

void PhaseTimeTracker::PhaseBegun(int p) {
  if (Manager::Fixing || p != phase) return;
  StopRoutine(_count);
  _timePassed = false;
  _count = StartRoutine(Count());
}

gm::Routine PhaseTimeTracker::Count() {
  co_await gm::WaitSeconds(timeTreshold);
  _timePassed = true;
  Judge();
}

void PhaseTimeTracker::Ended(int p) {
  if (Manager::Fixing || p != phase) return;
  StopRoutine(_count);
  _count = {};
  if (!_timePassed) {
    _timePassed = true;
    Judge();
  }
}

void PhaseTimeTracker::Judge() {
  RepairableObject* car = Manager::RepairableObject();
  if (!car) return;
  if (car->PhasePrecision >= precisionTreshold)
    Inform(1);
  else
    InformFail();
}

}  // namespace Gearmend
