#include "game/daily/PhasePrecisionTracker.h"

#include <cmath>

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"

namespace Gearmend {

int PhasePrecisionTracker::SetTresholds(Quest* quest, float multiplier) {
  BaseEventTracker::SetTresholds(quest, multiplier);
  // The editor's value, taken once, is the base the multiplier scales.
  if (!_baseTaken) {
    _basePrecisionTreshold = precisionTreshold;
    _baseTaken = true;
  }
  precisionTreshold = _basePrecisionTreshold * multiplier;
  return static_cast<int>(std::ceil(precisionTreshold * 100 - 1e-4f));
}

void PhasePrecisionTracker::SubscribeEvents() {
  Manager::OnGameStarted.Remove(this, &PhasePrecisionTracker::Started);
  Manager::OnGameStarted.Add(this, &PhasePrecisionTracker::Started);
  Manager::OnPhaseEnded.Remove(this, &PhasePrecisionTracker::Ended);
  Manager::OnPhaseEnded.Add(this, &PhasePrecisionTracker::Ended);
}

void PhasePrecisionTracker::UnsubscribeEvents() {
  Manager::OnGameStarted.Remove(this, &PhasePrecisionTracker::Started);
  Manager::OnPhaseEnded.Remove(this, &PhasePrecisionTracker::Ended);
}

void PhasePrecisionTracker::Started(int) {
  _handled = false;
}

void PhasePrecisionTracker::Ended(int p) {
  if (p != phase || _handled) return;
  RepairableObject* car = Manager::RepairableObject();
  if (!car) return;
  if (car->PhasePrecision >= precisionTreshold) {
    _handled = true;
    Inform(1);
  } else {
    InformFail();
  }
}

}  // namespace Gearmend
