/*
 * Counts upgrades of one chosen Parameter by comparing the key in the shared OnUpgrade event with
 * the key stored when tracking starts.
 */
#include "game/daily/UpgradeTracker.h"

#include "game/core/Manager.h"
#include "game/core/Parameter.h"

namespace Gearmend {

void UpgradeTracker::StartTracking() {
  Parameter& p = type == Type::Polishing  ? Manager::Polishing()
                 : type == Type::Painting ? Manager::Painting()
                                          : Manager::Earnings();
  // Stored before the base class starts tracking, so that events meet the right key. A later
  // change of type takes effect at the next StartTracking.
  _dataKey = p.DataKey();
  BaseEventTracker::StartTracking();
}

void UpgradeTracker::SubscribeEvents() {
  Parameter::OnUpgrade.Remove(this, &UpgradeTracker::Upgraded);
  Parameter::OnUpgrade.Add(this, &UpgradeTracker::Upgraded);
}

void UpgradeTracker::UnsubscribeEvents() {
  Parameter::OnUpgrade.Remove(this, &UpgradeTracker::Upgraded);
}

void UpgradeTracker::Upgraded(const std::string& key) {
  if (key == _dataKey) Inform(1);
}

}  // namespace Gearmend
