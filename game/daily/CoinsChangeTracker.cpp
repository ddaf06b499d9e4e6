/*
 * Reports coin changes in one direction, chosen by _gained, as positive amounts measured from the
 * last value seen.
 */
#include "game/daily/CoinsChangeTracker.h"

#include "game/core/Manager.h"

namespace Gearmend {

void CoinsChangeTracker::StartTracking() {
  _prevoiusValue = Manager::Coins().Value();
  BaseEventTracker::StartTracking();
}

void CoinsChangeTracker::SubscribeEvents() {
  Manager::Coins().OnValueChange.Remove(this, &CoinsChangeTracker::Changed);
  Manager::Coins().OnValueChange.Add(this, &CoinsChangeTracker::Changed);
}

void CoinsChangeTracker::UnsubscribeEvents() {
  Manager::Coins().OnValueChange.Remove(this, &CoinsChangeTracker::Changed);
}

void CoinsChangeTracker::Changed(int value) {
  const int change = value - _prevoiusValue;
  // The reference moves even when nothing is reported, so a change in the other direction never
  // distorts the next amount.
  _prevoiusValue = value;
  if (_gained ? change > 0 : change < 0) Inform(_gained ? change : -change);
}

}  // namespace Gearmend
