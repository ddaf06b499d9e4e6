/*
 * Checks how a daily object compares its stored save time with the current local day, what Save
 * writes, and what the counting routine raises around midnight. The clock is set by hand and the
 * saved day lives in the preference store under "last_day_save_" plus the object's saveKey, so a
 * case is a pair of stored text and clock time. The counting test then runs frames and logs both
 * events in the order they arrive.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../core/GameFixture.h"
#include "game/daily/DailyObject.h"
#include "platform/core/SceneObject.h"
#include "platform/core/WallClock.h"
#include "platform/prefs/PreferenceStore.h"

namespace Gearmend::test {
namespace {

// A daily object that runs the counting routine, as the daily quests do.
class CountingDay : public DailyObject {
 protected:
  void OnCreate() override { StartCounting(); }
};

class DailyObjectTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // Sixty minutes east of UTC, which is the +01:00 that the stored texts below carry.
    gm::WallClock::SetZone(60);
  }
  // Takes local time without an offset and converts it with the zone from SetUp: 10:00 starts the
  // clock at 09:00 UTC. The parse result is dereferenced unchecked, so the text must be valid ISO.
  static void StartAt(const char* local) {
    gm::WallClock::StartAt(gm::WallClock::ToUtc(*gm::LocalDateTime::ParseIso(local)));
  }
};

// Calendar dates decide, not elapsed hours: three seconds across midnight make a next day, while
// 48 hours make another day but not the next. A missing or unreadable time counts as another day,
// a stored day later than today does not.
TEST_F(DailyObjectTest, SavedDaysAgainstTodayAcrossMidnightsYearsAndABackwardClock) {
  struct Case {
    const char* stored;  // nullptr: nothing stored
    const char* now;
    bool testing;
    bool otherDay, nextDay;
  } cases[] = {
      {nullptr, "2026-12-24T10:00:00", false, true, false},
      {"2026-12-24T23:59:58+01:00", "2026-12-24T23:59:59", false, false, false},
      {"2026-12-24T23:59:58+01:00", "2026-12-25T00:00:01", false, true, true},
      {"2026-12-24T08:00:00+01:00", "2026-12-26T08:00:00", false, true, false},
      {"2026-12-31T22:00:00+01:00", "2027-01-01T00:00:00", false, true, true},    // across the year
      {"2024-12-31T22:00:00+01:00", "2025-01-01T09:00:00", false, true, true},    // day 366 of a leap year
      {"2026-12-25T10:00:00+01:00", "2026-12-24T10:00:00", false, false, false},  // the clock set back a day
      {"2025-12-24T10:00:00+01:00", "2026-12-24T10:00:00", false, true, false},   // same day, a year before
      {"12/24/2026 23:59:50", "2026-12-24T23:59:59", false, false, false},        // older culture form
      {"24.12.2026 23:59:50", "2026-12-25T00:00:00", false, true, true},
      {"not a date", "2026-12-24T10:00:00", false, true, false},
      {"2026-12-24T09:00:00+01:00", "2026-12-24T10:00:00", true, true, true},  // testing: a day back
  };
  auto& store = gm::PreferenceStore::Instance();
  gm::SceneObject* o = gm::SceneObject::Create("daily");
  auto* day = o->AddComponent<DailyObject>();
  day->saveKey = "quests";
  for (const auto& c : cases) {
    // Clears the previous row's text, so a null entry really means nothing is stored.
    store.DeleteKey("last_day_save_quests");
    if (c.stored) store.SetString("last_day_save_quests", c.stored);
    StartAt(c.now);
    day->testing = c.testing;
    EXPECT_EQ(day->IsOtherDay(), c.otherDay) << (c.stored ? c.stored : "none") << " at " << c.now;
    EXPECT_EQ(day->IsNextDay(), c.nextDay) << (c.stored ? c.stored : "none") << " at " << c.now;
  }
}

TEST_F(DailyObjectTest, SaveWritesIsoAndNeverMovesTheDayBack) {
  auto& store = gm::PreferenceStore::Instance();
  auto* day = gm::SceneObject::Create("daily")->AddComponent<DailyObject>();
  day->saveKey = "cars";
  StartAt("2026-12-25T09:30:00");
  day->Save();
  EXPECT_EQ(store.GetString("last_day_save_cars"), "2026-12-25T09:30:00+01:00");
  StartAt("2026-12-24T09:30:00");  // set back: the later day stays
  day->Save();
  EXPECT_EQ(store.GetString("last_day_save_cars"), "2026-12-25T09:30:00+01:00");
  EXPECT_FALSE(day->IsOtherDay());
  StartAt("2026-12-26T00:00:00");
  EXPECT_TRUE(day->IsOtherDay());
}

TEST_F(DailyObjectTest, TheCountingRoutineSeesMidnightAtOnceAndTicksEverySecond) {
  StartAt("2026-12-24T23:59:57");
  auto* day = gm::SceneObject::Create("daily")->AddComponent<CountingDay>();
  day->saveKey = "quests";
  // Stores 24 December before any frame runs; with no stored day, IsOtherDay would be true from
  // the start.
  day->Save();
  std::vector<std::string> log;
  auto a = DailyObject::DayPassed.Subscribe([&] { log.push_back("day at " + DailyObject::Today().ToIso()); });
  auto b = DailyObject::TimePassed.Subscribe(
      [&](std::chrono::seconds left) { log.push_back(DailyObject::Text(left)); });
  Frames(60 * 5);  // 23:59:57 to 00:00:02
  // One tick per 60 frames. At midnight DayPassed comes before that second's tick, which reads
  // 00:00:00; the next one counts down from the new day's end.
  const std::vector<std::string> expected = {"00:00:02", "00:00:01", "day at 2026-12-25T00:00:00+01:00",
                                             "00:00:00", "23:59:59", "23:59:58"};
  EXPECT_EQ(log, expected);
  // Once the new day is saved, the following midnight raises it again, and only once.
  day->Save();
  log.clear();
  // Midnight falls in the first of the three seconds. The new day is not saved afterwards, yet the
  // remaining ticks must not raise it again.
  StartAt("2026-12-25T23:59:59");
  Frames(60 * 3);
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("day", 0) == 0; }), 1);
  // The events are static and the handlers hold a reference to the local log, so they must be
  // removed before it goes out of scope.
  DailyObject::DayPassed.Unsubscribe(a);
  DailyObject::TimePassed.Unsubscribe(b);
}

}  // namespace
}  // namespace Gearmend::test
