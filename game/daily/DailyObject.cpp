#include "game/daily/DailyObject.h"

#include <cstdio>

#include "platform/core/StaticRegistry.h"
#include "platform/core/WallClock.h"

namespace Gearmend {

gm::Event<std::chrono::seconds> DailyObject::TimePassed;
gm::Event<> DailyObject::DayPassed;

namespace {
gm::Ref<DailyObject>& Counter() {
  static gm::Ref<DailyObject> counter;
  return counter;
}
const bool registered = gm::StaticRegistry::Register([] {
  Counter() = nullptr;
  DailyObject::TimePassed.Clear();
  DailyObject::DayPassed.Clear();
});
}  // namespace

std::chrono::seconds DailyObject::TimeTilNextDay() {
  return std::chrono::hours(24) - std::chrono::seconds(gm::WallClock::LocalNow().SecondsOfDay());
}

std::string DailyObject::TimeTilNextDayText() {
  const long long s = TimeTilNextDay().count();
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

void DailyObject::EnsureCounting() {
  (void)registered;
  if (Counter()) return;
  Counter() = gm::Ref<DailyObject>(this);
  StartRoutine(Count());
}

bool DailyObject::Counting() const {
  return Counter().Get() == this;
}

void DailyObject::OnSecond(std::chrono::seconds left) {
  TimePassed.Raise(left);
}

gm::Routine DailyObject::Count() {
  for (;;) {
    co_await gm::WaitRealSeconds(1);
    OnSecond(TimeTilNextDay());
  }
}

}  // namespace Gearmend
