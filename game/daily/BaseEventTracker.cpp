/*
 * Passes a tracker's reports on to its quest and to the shared Feedback event, and ties the
 * tracking flag to the subclass's subscriptions.
 */
#include "game/daily/BaseEventTracker.h"

#include <cmath>

#include "game/daily/Quest.h"
#include "platform/core/StaticRegistry.h"

namespace Gearmend {

gm::Event<Quest*, bool> BaseEventTracker::Feedback;

namespace {
const bool registered = gm::StaticRegistry::Register([] { BaseEventTracker::Feedback.Clear(); });
}  // namespace

void BaseEventTracker::Inform(int amount) {
  // Progress goes out before the feedback, so Feedback's listeners run after eventRaised's.
  eventRaised.Raise(amount);
  Feedback.Raise(_quest.Get(), false);
}

void BaseEventTracker::InformFail() {
  Feedback.Raise(_quest.Get(), true);
}

void BaseEventTracker::StartTracking() {
  _tracking = true;
  SubscribeEvents();
}

void BaseEventTracker::StopTracking() {
  _tracking = false;
  UnsubscribeEvents();
}

int BaseEventTracker::SetTresholds(Quest* quest, float) {
  _quest = quest;
  return 1;
}

void BaseEventTracker::ScaledTreshold::Apply(float& value, float multiplier) {
  // With a base of 20, a multiplier of 1.5 gives 30 and a later 2 gives 40, not 60.
  if (!_taken) {
    _base = value;
    _taken = true;
  }
  value = _base * multiplier;
}

int BaseEventTracker::Percent(float ratio) {
  // The small subtraction keeps float error just above a whole number from adding a percent; 0.071
  // still gives 8.
  return static_cast<int>(std::ceil(ratio * 100 - 1e-4f));
}

void BaseEventTracker::OnDestroy() {
  UnsubscribeEvents();
}

}  // namespace Gearmend
