#include "game/daily/IgnorePhaseTracker.h"

#include <cmath>

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"

namespace Gearmend {

int IgnorePhaseTracker::SetTresholds(Quest* quest, float multiplier) {
  BaseEventTracker::SetTresholds(quest, multiplier);
  // The editor's value, taken once, is the base the multiplier scales.
  if (!_baseTaken) {
    _baseIgnoreTreshold = ignoreTreshold;
    _baseTaken = true;
  }
  ignoreTreshold = _baseIgnoreTreshold * multiplier;
  // The percentage shown, rounded up so that a small threshold never reads as 0.
  return static_cast<int>(std::ceil(ignoreTreshold * 100 - 1e-4f));
}

void IgnorePhaseTracker::SubscribeEvents() {
  Manager::OnPhaseEnded.Remove(this, &IgnorePhaseTracker::Ended);
  Manager::OnPhaseEnded.Add(this, &IgnorePhaseTracker::Ended);
}

void IgnorePhaseTracker::UnsubscribeEvents() {
  Manager::OnPhaseEnded.Remove(this, &IgnorePhaseTracker::Ended);
}

void IgnorePhaseTracker::Ended(int phase) {
  if (phase != phaseToIgnore || Manager::Fixing) return;
  RepairableObject* car = Manager::RepairableObject();
  if (!car) return;
  if (car->PhasePrecision < ignoreTreshold)
    Inform(1);
  else
    InformFail();
}

}  // namespace Gearmend
