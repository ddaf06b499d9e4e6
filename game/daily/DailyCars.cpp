/*
 * Unlocks the daily cars one after another, each after a wait taken from the remote config or,
 * failing that, from hoursToUnlock. OnCreate keeps a single instance and listens for the config;
 * OnStart starts the tick and the next countdown. If the config arrives after a countdown began on
 * the fallback wait, that countdown is retimed from its original start. Each car's DailyCarData
 * keeps its own time and flags.
 */
#include "game/daily/DailyCars.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string>

#include "game/daily/DailyCarData.h"
#include "game/notifications/NotificationData.h"
#include "game/notifications/Reminders.h"
#include "kit/plinth/RemoteConfigLink.h"
#include "platform/core/Console.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/WallClock.h"

namespace Gearmend {

namespace {
gm::Ref<DailyCars>& Held() {
  static gm::Ref<DailyCars> held;
  return held;
}
const bool registered = gm::StaticRegistry::Register([] { Held() = nullptr; });
}  // namespace

DailyCars* DailyCars::Instance() {
  (void)registered;
  return Held().Get();
}

std::optional<int> DailyCars::MinutesFromRemote(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  std::string_view s(text.data() + b, e - b);
  // std::from_chars takes a minus sign but no plus, so a leading plus is dropped here.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) return std::nullopt;
  long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // Checked before the range error, since from_chars moves past all the digits even when they
  // overflow: "90.5" or "90 min" is refused here, while an overlong number goes on to be clamped.
  if (end != s.data() + s.size()) return std::nullopt;
  // Any integer is taken, but a wait beyond a week (or below nothing) would overflow the date or never end.
  if (ec == std::errc::result_out_of_range) return s[0] == '-' ? 0 : MaxMinutesToUnlock;
  if (ec != std::errc()) return std::nullopt;
  // " +90 " gives 90 and "-5" gives 0.
  return static_cast<int>(std::clamp<long long>(v, 0, MaxMinutesToUnlock));
}

void DailyCars::OnCreate() {
  // The first instance stays; a later one destroys its object and neither registers nor
  // subscribes.
  if (Instance() && Instance() != this) {
    gm::SceneObject::Destroy(&sceneObject());
    return;
  }
  Held() = gm::Ref<DailyCars>(this);
  if (auto remote = Tarnwick::RemoteConfigLink::Get())
    _remoteSub = remote->RemoteConfigLoadingSucceeded.Subscribe(
        [this](const Tarnwick::RemoteConfigLink::Values&) { RemoteArrived(); }, this);
}

void DailyCars::OnStart() {
  if (Instance() != this) return;
  // The cars tick with the one counting routine (the daily quests may run it already).
  StartCountingUnlessRunning();
  Initialize();
}

void DailyCars::OnDestroy() {
  if (auto remote = Tarnwick::RemoteConfigLink::Get())
    remote->RemoteConfigLoadingSucceeded.Unsubscribe(_remoteSub);
  // A duplicate being destroyed must not clear the instance that stays.
  if (Instance() == this) Held() = nullptr;
}

void DailyCars::ReadRemote() {
  // The fallback is set first, so every early return below leaves a usable wait: 24 hours give
  // 1440 minutes.
  _minutesToUnlock = hoursToUnlock * 60;
  _fromRemote = false;
  auto remote = Tarnwick::RemoteConfigLink::Get();
  if (!remote) return;
  const auto& values = remote->RemoteConfig();
  auto it = values.find(TIME_KEY);
  if (it == values.end()) return;
  std::optional<int> minutes = MinutesFromRemote(it->second);
  if (!minutes) {
    gm::Console::Warning(std::string("Daily cars: the remote ") + TIME_KEY + " '" + it->second +
                         "' is not a whole number of minutes; " + std::to_string(_minutesToUnlock) +
                         " are used");
    return;
  }
  _minutesToUnlock = *minutes;
  _fromRemote = true;
}

void DailyCars::Initialize() {
  ReadRemote();
  TryStartUnlockingNextReward();
}

void DailyCars::RemoteArrived() {
  ReadRemote();
  // An unusable remote value keeps the record, so a later arrival can still retime the countdown.
  if (!_fromRemote || !_startedOnFallback) return;
  auto [index, started] = *_startedOnFallback;
  _startedOnFallback.reset();
  DailyCarData& data = *carsDatas[static_cast<size_t>(index)];
  // With a remote wait of 60 minutes arriving 10 minutes after the start, 50 remain. A car already
  // ready or taken keeps its state.
  if (data.isUnlocking() && !data.available())
    data.SetUnlockTime(started + std::chrono::minutes(_minutesToUnlock));
}

// Also sets _canBeUnlockedIndex to the first car not yet available, or -1. A ready car still has
// isUnlocking set, so the next countdown waits until that flag is cleared.
bool DailyCars::ShouldStartUnlocking() {
  _canBeUnlockedIndex = -1;
  bool anyUnlocking = false;
  for (size_t i = 0; i < carsDatas.size(); ++i) {
    if (!carsDatas[i]) continue;
    if (carsDatas[i]->isUnlocking()) anyUnlocking = true;
    if (_canBeUnlockedIndex < 0 && !carsDatas[i]->available()) _canBeUnlockedIndex = static_cast<int>(i);
  }
  return !anyUnlocking && _canBeUnlockedIndex >= 0;
}

bool DailyCars::TryStartUnlockingNextReward() {
  if (!ShouldStartUnlocking()) return false;
  // One reading of the clock serves both the unlock time and the record, so retiming starts from
  // the same moment.
  const auto now = gm::WallClock::Now();
  carsDatas[static_cast<size_t>(_canBeUnlockedIndex)]->SetUnlockTime(now +
                                                                     std::chrono::minutes(_minutesToUnlock));
  if (!_fromRemote)
    _startedOnFallback.emplace(_canBeUnlockedIndex, now);
  else
    _startedOnFallback.reset();
  return true;
}

// Returns a ready car too, as long as its isUnlocking flag is set.
DailyCarData* DailyCars::CountingCar() const {
  for (const auto& d : carsDatas)
    if (d && d->isUnlocking()) return d.get();
  return nullptr;
}

std::shared_ptr<NotificationData> DailyCars::ReminderFor(const DailyCarData& data) const {
  const auto& model = Reminders::Packed().dailyCar;
  if (!model) return nullptr;
  // Matched by address, so a copy or a car outside the list gets no reminder.
  auto it = std::find_if(carsDatas.begin(), carsDatas.end(), [&](const auto& d) { return d.get() == &data; });
  if (it == carsDatas.end()) return nullptr;
  const size_t i = static_cast<size_t>(it - carsDatas.begin());
  auto& cache = const_cast<std::vector<std::shared_ptr<NotificationData>>&>(_reminders);
  if (cache.size() < carsDatas.size()) cache.resize(carsDatas.size());
  if (!cache[i]) {
    auto n = model->Clone();
    // The index keeps the cars' reminders apart: with a model ID of 100, the car at index 2 gets
    // 102.
    n->ID = model->ID + static_cast<int>(i);
    // Refers to the car's own hours variable, which the countdown keeps up to date, so the cached
    // reminder need not be rebuilt.
    n->time = IntReference(data.remainingHours);
    n->isTimeRelative = true;
    cache[i] = n;
  }
  return cache[i];
}

}  // namespace Gearmend
