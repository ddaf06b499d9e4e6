#include "game/daily/IgnorePhaseTracker.h"

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"

namespace Gearmend {

int IgnorePhaseTracker::SetTresholds(Quest* quest, float multiplier) {
  BaseEventTracker::SetTresholds(quest, multiplier);
  _ignoreTresholdScale.Apply(ignoreTreshold, multiplier);
  // The percentage shown, rounded up so that a small threshold never reads as 0.
  return Percent(ignoreTreshold);
}

void IgnorePhaseTracker::PhaseEnded(int phase) {
  if (phase != phaseToIgnore || Manager::Fixing) return;
  RepairableObject* car = Manager::RepairableObject();
  if (!car) return;
  if (car->PhasePrecision < ignoreTreshold)
    Inform(1);
  else
    InformFail();
}

}  // namespace Gearmend
