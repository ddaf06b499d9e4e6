/*
 * Compares the car's PowerRatio with a scaled threshold when phase 3 ends and reports either one
 * success or a failure.
 */
#include "game/daily/PowerTracker.h"

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"

namespace Gearmend {

bool PowerTracker::IsAvaible() {
  return Manager::IsToolAvailable(3);
}

int PowerTracker::SetTresholds(Quest* quest, float multiplier) {
  BaseEventTracker::SetTresholds(quest, multiplier);
  _powerRatioTresholdScale.Apply(powerRatioTreshold, multiplier);
  return Percent(powerRatioTreshold);
}

void PowerTracker::PhaseEnded(int phase) {
  if (phase != _phase) return;
  RepairableObject* car = Manager::RepairableObject();
  // Without a car the end of the phase is neither a success nor a failure.
  if (!car) return;
  if (car->PowerRatio >= powerRatioTreshold)
    Inform(1);
  else
    InformFail();
}

}  // namespace Gearmend
