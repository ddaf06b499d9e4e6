#include "game/daily/PowerTracker.h"

#include <cmath>

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"

namespace Gearmend {

bool PowerTracker::IsAvaible() {
  return Manager::IsToolAvailable(3);
}

int PowerTracker::SetTresholds(Quest* quest, float multiplier) {
  BaseEventTracker::SetTresholds(quest, multiplier);
  // The editor's value, taken once, is the base the multiplier scales.
  if (!_baseTaken) {
    _basePowerRatioTreshold = powerRatioTreshold;
    _baseTaken = true;
  }
  powerRatioTreshold = _basePowerRatioTreshold * multiplier;
  return static_cast<int>(std::ceil(powerRatioTreshold * 100 - 1e-4f));
}

void PowerTracker::SubscribeEvents() {
  Manager::OnPhaseEnded.Remove(this, &PowerTracker::Ended);
  Manager::OnPhaseEnded.Add(this, &PowerTracker::Ended);
}

void PowerTracker::UnsubscribeEvents() {
  Manager::OnPhaseEnded.Remove(this, &PowerTracker::Ended);
}

void PowerTracker::Ended(int phase) {
  if (phase != _phase) return;
  RepairableObject* car = Manager::RepairableObject();
  if (!car) return;
  if (car->PowerRatio >= powerRatioTreshold)
    Inform(1);
  else
    InformFail();
}

}  // namespace Gearmend
