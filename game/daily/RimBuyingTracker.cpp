/*
 * Turns RimBought events with a positive id into progress, one unit per purchase.
 */
#include "game/daily/RimBuyingTracker.h"

#include "game/core/Manager.h"
#include "game/screens/RimsShop.h"

namespace Gearmend {

bool RimBuyingTracker::IsAvaible() {
  return Manager::IsToolAvailable(2);
}

void RimBuyingTracker::SubscribeEvents() {
  // Removing first keeps a second subscription from counting a purchase twice.
  RimsShop::RimBought.Remove(this, &RimBuyingTracker::Bought);
  RimsShop::RimBought.Add(this, &RimBuyingTracker::Bought);
}

void RimBuyingTracker::UnsubscribeEvents() {
  RimsShop::RimBought.Remove(this, &RimBuyingTracker::Bought);
}

void RimBuyingTracker::Bought(int id) {
  if (id > 0) Inform(1);
}

}  // namespace Gearmend
