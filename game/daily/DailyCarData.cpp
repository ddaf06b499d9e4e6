/*
 * Runs one car's countdown from stored flags and a stored time. Enable restores the state,
 * SetUnlockTime starts or moves a countdown, and each tick goes through CheckTime until
 * SetAvailable ends it. Enable must come first, because the flags read false and cannot be set
 * before it.
 */
#include "game/daily/DailyCarData.h"

#include <algorithm>

#include "game/daily/DailyObject.h"
#include "platform/core/Console.h"
#include "platform/core/LocalDateTime.h"
#include "platform/core/WallClock.h"
#include "platform/prefs/PreferenceStore.h"

namespace Gearmend {

DailyCarData::DailyCarData(std::string name) {
  SetName(std::move(name));
}

DailyCarData::~DailyCarData() {
  Follow(false);
}

void DailyCarData::Enable() {
  _available = std::make_unique<Property<bool>>(AvailabilityPrefix + Name(), false);
  _isUnlocking = std::make_unique<Property<bool>>(UnlockingPrefix + Name(), false);
  if (!isUnlocking()) return;
  const std::string key = UnlockTimePrefix + Name();
  const std::string text = gm::PreferenceStore::Instance().GetString(key, "");
  if (auto local = gm::LocalDateTime::ParseStored(text, key)) {
    _unlockTime = gm::WallClock::ToUtc(*local);
  } else {
    // An unreadable time must not keep the car locked for ever: it is ready at the first check.
    gm::Console::Warning("Daily car " + Name() + ": its unlock time '" + text +
                         "' cannot be read; it is ready now");
    _unlockTime = gm::WallClock::Now();
  }
  // Followed before the check, because a car whose time has passed stops following inside
  // CheckTime; the other order would leave it ticking.
  Follow(true);
  CheckTime();
}

void DailyCarData::Disable() {
  Follow(false);
}

bool DailyCarData::available() {
  return _available && _available->Value();
}

bool DailyCarData::isUnlocking() {
  return _isUnlocking && _isUnlocking->Value();
}

void DailyCarData::SetUnlocking(bool value) {
  if (_isUnlocking) _isUnlocking->SetValue(value);
}

std::chrono::seconds DailyCarData::RemainingTime() const {
  // Rounded up, so half a second left still counts as 1 and the car is not ready early.
  return std::chrono::ceil<std::chrono::seconds>(_unlockTime - gm::WallClock::Now());
}

void DailyCarData::UpdateHours() {
  const auto s = RemainingTime().count();
  // 3600 seconds give 1 hour and 3601 give 2; a passed time is held at 0.
  remainingHours->SetValue(static_cast<int>(std::max<int64_t>(0, (s + 3599) / 3600)));
}

void DailyCarData::SetUnlockTime(TimePoint t) {
  // Whole seconds, as the stored text holds it.
  _unlockTime = std::chrono::floor<std::chrono::seconds>(t);
  {
    // The time and the flag together: a countdown is never stored without its time.
    gm::PreferenceStore::Transaction change;
    gm::PreferenceStore::Instance().SetString(UnlockTimePrefix + Name(), gm::WallClock::ToLocal(t).ToIso());
    SetUnlocking(true);
  }
  // The hours are refreshed before StateChanged so that its listeners read the new countdown.
  UpdateHours();
  StateChanged.Raise();
  Follow(true);
}

void DailyCarData::CheckTime() {
  UpdateHours();
  if (RemainingTime().count() <= 0) SetAvailable();
}

// Leaves isUnlocking set, which marks the car as ready but not yet taken.
void DailyCarData::SetAvailable() {
  if (_available) _available->SetValue(true);
  StateChanged.Raise();
  Follow(false);
}

void DailyCarData::Follow(bool on) {
  // The old subscription goes first, so a car has at most one; the handler captures this, which is
  // why the destructor unsubscribes too.
  if (_tick) DailyObject::TimePassed.Unsubscribe(_tick);
  _tick = 0;
  if (on) _tick = DailyObject::TimePassed.Subscribe([this](auto) { CheckTime(); }, this);
}

}  // namespace Gearmend
