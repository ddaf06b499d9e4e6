/*
 * Counts one for each raise of Manager::OnObjectSold; removing before adding keeps a repeated
 * subscription from counting a sale twice.
 */
#include "game/daily/CarSellingTracker.h"

#include "game/core/Manager.h"

namespace Gearmend {

void CarSellingTracker::SubscribeEvents() {
  Manager::OnObjectSold.Remove(this, &CarSellingTracker::Sold);
  Manager::OnObjectSold.Add(this, &CarSellingTracker::Sold);
}

void CarSellingTracker::UnsubscribeEvents() {
  Manager::OnObjectSold.Remove(this, &CarSellingTracker::Sold);
}

void CarSellingTracker::Sold() {
  Inform(1);
}

}  // namespace Gearmend
