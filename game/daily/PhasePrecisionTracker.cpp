/*
 * Judges the car's precision when one chosen phase ends. A success sets _handled, which blocks
 * further reports until the next game start clears it; a failure leaves it clear.
 */
#include "game/daily/PhasePrecisionTracker.h"

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"

namespace Gearmend {

int PhasePrecisionTracker::SetTresholds(Quest* quest, float multiplier) {
  BaseEventTracker::SetTresholds(quest, multiplier);
  _precisionTresholdScale.Apply(precisionTreshold, multiplier);
  return Percent(precisionTreshold);
}

void PhasePrecisionTracker::SubscribeEvents() {
  Manager::OnGameStarted.Remove(this, &PhasePrecisionTracker::Started);
  Manager::OnGameStarted.Add(this, &PhasePrecisionTracker::Started);
  // The base adds the phase-end subscription; without this call PhaseEnded would not run.
  PhaseEndTracker::SubscribeEvents();
}

void PhasePrecisionTracker::UnsubscribeEvents() {
  Manager::OnGameStarted.Remove(this, &PhasePrecisionTracker::Started);
  PhaseEndTracker::UnsubscribeEvents();
}

void PhasePrecisionTracker::Started(int) {
  _handled = false;
}

void PhasePrecisionTracker::PhaseEnded(int p) {
  if (p != phase || _handled) return;
  RepairableObject* car = Manager::RepairableObject();
  if (!car) return;
  // Equality passes: with a threshold of 0.8, a precision of exactly that value succeeds.
  if (car->PhasePrecision >= precisionTreshold) {
    _handled = true;
    Inform(1);
  } else {
    InformFail();
  }
}

}  // namespace Gearmend
