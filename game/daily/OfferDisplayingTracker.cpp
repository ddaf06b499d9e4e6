/*
 * Counts a step for each Offers::OfferDisplayed event; removing the handler before adding it keeps
 * a repeated subscription from counting an offer twice.
 */
#include "game/daily/OfferDisplayingTracker.h"

#include "game/screens/Offers.h"

namespace Gearmend {

void OfferDisplayingTracker::SubscribeEvents() {
  Offers::OfferDisplayed.Remove(this, &OfferDisplayingTracker::Displayed);
  Offers::OfferDisplayed.Add(this, &OfferDisplayingTracker::Displayed);
}

void OfferDisplayingTracker::UnsubscribeEvents() {
  Offers::OfferDisplayed.Remove(this, &OfferDisplayingTracker::Displayed);
}

void OfferDisplayingTracker::Displayed() {
  Inform(1);
}

}  // namespace Gearmend
