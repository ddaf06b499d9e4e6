/*
 * Turns falls of the coin balance into progress by comparing each new value with the last one
 * seen.
 */
#include "game/daily/CoinsSpendingTracker.h"

#include "game/core/Manager.h"

namespace Gearmend {

void CoinsSpendingTracker::StartTracking() {
  _prevoiusValue = Manager::Coins().Value();
  BaseEventTracker::StartTracking();
}

void CoinsSpendingTracker::SubscribeEvents() {
  Manager::Coins().OnValueChange.Remove(this, &CoinsSpendingTracker::Changed);
  Manager::Coins().OnValueChange.Add(this, &CoinsSpendingTracker::Changed);
}

void CoinsSpendingTracker::UnsubscribeEvents() {
  Manager::Coins().OnValueChange.Remove(this, &CoinsSpendingTracker::Changed);
}

void CoinsSpendingTracker::Changed(int value) {
  const int previous = _prevoiusValue;
  // Stored on rises too: going 100, 150, 120 reports 30, although the balance is still above 100.
  _prevoiusValue = value;
  if (value < previous) Inform(previous - value);
}

}  // namespace Gearmend
