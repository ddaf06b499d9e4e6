/*
 * Turns rises of the coin balance into progress by comparing each new value with the last one
 * seen.
 */
#include "game/daily/CoinsAquiringTracker.h"

#include "game/core/Manager.h"

namespace Gearmend {

void CoinsAquiringTracker::StartTracking() {
  _prevoiusValue = Manager::Coins().Value();
  BaseEventTracker::StartTracking();
}

void CoinsAquiringTracker::SubscribeEvents() {
  Manager::Coins().OnValueChange.Remove(this, &CoinsAquiringTracker::Changed);
  Manager::Coins().OnValueChange.Add(this, &CoinsAquiringTracker::Changed);
}

void CoinsAquiringTracker::UnsubscribeEvents() {
  Manager::Coins().OnValueChange.Remove(this, &CoinsAquiringTracker::Changed);
}

void CoinsAquiringTracker::Changed(int value) {
  const int previous = _prevoiusValue;
  // Stored on falls too: going 100, 60, 90 reports 30, although the balance is still below 100.
  _prevoiusValue = value;
  if (value > previous) Inform(value - previous);
}

}  // namespace Gearmend
