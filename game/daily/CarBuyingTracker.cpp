/*
 * Counts one for each raise of Manager::OnObjectLoad; removing before adding keeps a repeated
 * subscription from counting a load twice.
 */
#include "game/daily/CarBuyingTracker.h"

#include "game/core/Manager.h"

namespace Gearmend {

void CarBuyingTracker::SubscribeEvents() {
  Manager::OnObjectLoad.Remove(this, &CarBuyingTracker::Loaded);
  Manager::OnObjectLoad.Add(this, &CarBuyingTracker::Loaded);
}

void CarBuyingTracker::UnsubscribeEvents() {
  Manager::OnObjectLoad.Remove(this, &CarBuyingTracker::Loaded);
}

void CarBuyingTracker::Loaded() {
  Inform(1);
}

}  // namespace Gearmend
