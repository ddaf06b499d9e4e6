/*
 * Times one phase and judges the car's PhasePrecision for it. Events from Manager pass the phase
 * filter and go on to the base class's BeginCount and EndCount, which do the counting and judging.
 * The shared flag _timePassed keeps a phase from being judged at its end when no count was begun.
 */
#include "game/daily/PhaseTimeTracker.h"

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"

namespace Gearmend {

int PhaseTimeTracker::SetTresholds(Quest* quest, float multiplier) {
  const int shown = TimedTracker::SetTresholds(quest, multiplier);
  // Nothing is judged before the phase has begun.
  _timePassed = true;
  return shown;
}

float PhaseTimeTracker::Precision(const RepairableObject& car) const {
  return car.PhasePrecision;
}

void PhaseTimeTracker::SubscribeEvents() {
  // Clears both possible start events, so subscribing again, even after phase was changed, leaves
  // a single start handler.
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
  BeginCount();
}

void PhaseTimeTracker::Ended(int p) {
  if (Manager::Fixing || p != phase) return;
  EndCount();
}

}  // namespace Gearmend
