/*
 * Counts one for each colour bought or rented, through one handler subscribed to both events.
 */
#include "game/daily/ColorBuyingTracker.h"

#include "game/core/ColorContainer.h"
#include "game/core/Config.h"
#include "game/core/Manager.h"

namespace Gearmend {

// Without a config the quest is not available; at the default threshold, 2 locked colours give
// false and 3 give true.
bool ColorBuyingTracker::IsAvaible() {
  Config* c = Manager::Config();
  return c && c->LockedColorsAmount() >= availabilityTreschold;
}

void ColorBuyingTracker::SubscribeEvents() {
  ColorContainer::ColorBought.Remove(this, &ColorBuyingTracker::Bought);
  ColorContainer::ColorBought.Add(this, &ColorBuyingTracker::Bought);
  Manager::OnColorRented.Remove(this, &ColorBuyingTracker::Bought);
  Manager::OnColorRented.Add(this, &ColorBuyingTracker::Bought);
}

void ColorBuyingTracker::UnsubscribeEvents() {
  ColorContainer::ColorBought.Remove(this, &ColorBuyingTracker::Bought);
  Manager::OnColorRented.Remove(this, &ColorBuyingTracker::Bought);
}

void ColorBuyingTracker::Bought() {
  Inform(1);
}

}  // namespace Gearmend
