/*
 * Counts sales whose precision lies in a band: SetTresholds scales the tolerance and stores both
 * limits, and Sold compares against them.
 */
#include "game/daily/PrecisionTracker.h"

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"

namespace Gearmend {

int PrecisionTracker::SetTresholds(Quest* quest, float multiplier) {
  BaseEventTracker::SetTresholds(quest, multiplier);
  _errorTresholdScale.Apply(errorTreshold, multiplier);
  // With a target of 0.8 and a scaled tolerance of 0.1 the band is 0.7 to 0.9, so a car at 0.95
  // does not count.
  _minScore = targetScore - errorTreshold;
  _maxScore = targetScore + errorTreshold;
  return Percent(targetScore);
}

void PrecisionTracker::SubscribeEvents() {
  Manager::OnObjectSold.Remove(this, &PrecisionTracker::Sold);
  Manager::OnObjectSold.Add(this, &PrecisionTracker::Sold);
}

void PrecisionTracker::UnsubscribeEvents() {
  Manager::OnObjectSold.Remove(this, &PrecisionTracker::Sold);
}

void PrecisionTracker::Sold() {
  RepairableObject* car = Manager::RepairableObject();
  if (!car) return;
  const float p = car->Precision();
  // The margin keeps a car exactly on a limit inside despite float rounding. A miss reports no
  // failure.
  if (p >= _minScore - 1e-6f && p <= _maxScore + 1e-6f) Inform(1);
}

}  // namespace Gearmend
