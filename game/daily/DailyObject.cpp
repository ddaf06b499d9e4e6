/*
 * Compares a saved local date with today's and runs the one-second tick that daily content listens
 * to. The saved day lives in the preference store under each object's own key, while the tick is
 * shared: a static reference names the one component whose routine runs Count. Listeners subscribe
 * to the static events, so they need not know which component is counting.
 */
#include "game/daily/DailyObject.h"

#include <cstdio>

#include "platform/core/Console.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/WallClock.h"
#include "platform/prefs/PreferenceStore.h"

namespace Gearmend {

gm::Event<std::chrono::seconds> DailyObject::TimePassed;
gm::Event<> DailyObject::DayPassed;

namespace {
// The component the one counting routine runs on.
gm::Ref<DailyObject>& Counter() {
  static gm::Ref<DailyObject> counter;
  return counter;
}
// The events and the counter are static and outlive the components they refer to, so they are
// emptied together here.
const bool registered = gm::StaticRegistry::Register([] {
  DailyObject::TimePassed.Clear();
  DailyObject::DayPassed.Clear();
  Counter() = nullptr;
});
}  // namespace

std::optional<gm::LocalDateTime> DailyObject::SavedDay() const {
  auto& store = gm::PreferenceStore::Instance();
  const std::string key = LastDaySaveKey();
  if (!store.HasKey(key)) return std::nullopt;
  return gm::LocalDateTime::ParseStored(store.GetString(key), key);
}

// With testing on, a day saved today as number 100 counts as 99. That is below 100, so IsOtherDay
// holds, and 99 + 1 equals 100, so IsNextDay holds too.
int64_t DailyObject::SavedDayNumber(const gm::LocalDateTime& saved) const {
  return saved.DayNumber() - (testing ? 1 : 0);
}

bool DailyObject::IsOtherDay() const {
  auto saved = SavedDay();
  if (!saved) return true;
  return SavedDayNumber(*saved) < Today().DayNumber();
}

bool DailyObject::IsNextDay() const {
  auto saved = SavedDay();
  if (!saved) return false;
  return SavedDayNumber(*saved) + 1 == Today().DayNumber();
}

// Compares the stored day itself, without the testing shift. A save on the same day replaces the
// earlier time.
void DailyObject::Save() {
  const gm::LocalDateTime now = Today();
  auto saved = SavedDay();
  if (saved && saved->DayNumber() > now.DayNumber()) {
    gm::Console::Warning(LastDaySaveKey() + ": the clock is before the saved day " + saved->ToIso() +
                         "; the saved day is kept");
    return;
  }
  gm::PreferenceStore::Instance().SetString(LastDaySaveKey(), now.ToIso());
}

gm::LocalDateTime DailyObject::Today() {
  return gm::WallClock::LocalNow();
}

// At 23:00:00 this is 86400 - 82800 = 3600 s; exactly at midnight it is the full 86400.
std::chrono::seconds DailyObject::TimeTilNextDay() {
  return std::chrono::duration_cast<std::chrono::seconds>(_day) -
         std::chrono::seconds(Today().SecondsOfDay());
}

std::string DailyObject::TimeTilNextDayText() {
  return Text(TimeTilNextDay());
}

// Hours wrap at 24, so this suits spans below a day: 90061 s reads 01:01:01. Negative spans read
// as zero.
std::string DailyObject::Text(std::chrono::seconds span) {
  const int64_t s = span.count() < 0 ? 0 : span.count();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(s / 3600 % 24),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60));
  return buf;
}

void DailyObject::StartCounting() {
  (void)registered;
  DailyObject* other = Counter().Get();
  // A repeated call on the running counter leaves its current second undisturbed.
  if (other == this && _count.IsRunning()) return;
  if (other && other != this) other->StopRoutine(other->_count);
  Counter() = gm::Ref<DailyObject>(this);
  _count = StartRoutine(Count());
}

void DailyObject::StartCountingUnlessRunning() {
  DailyObject* other = Counter().Get();
  if (other && other->_count.IsRunning()) return;
  StartCounting();
}

// Both tests are needed: the reference can still name this component after its routine has ended.
bool DailyObject::Counting() const {
  return Counter().Get() == this && _count.IsRunning();
}

// Every second: DayPassed when the local date has changed since the last tick and it is another day than
// the saved one (so the new day is seen at midnight, not a day late), then TimePassed.
gm::Routine DailyObject::Count() {
  int64_t lastDate = Today().DayNumber();
  for (;;) {
    co_await gm::WaitRealSeconds(1);
    const int64_t date = Today().DayNumber();
    if (date != lastDate) {
      // Moved on before the check, so each date change is judged once. A clock set back before the
      // saved day changes the date but raises no DayPassed.
      lastDate = date;
      if (IsOtherDay()) DayPassed.Raise();
    }
    TimePassed.Raise(TimeTilNextDay());
  }
}

}  // namespace Gearmend
