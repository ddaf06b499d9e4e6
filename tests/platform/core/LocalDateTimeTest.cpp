/*
 * Checks reading, writing and arithmetic of local date and time values, and the wall clock that
 * supplies them during a run. Tables of stored texts are parsed and compared field by field, and
 * bad texts must give an empty result and a log line. The clock tests build an Engine first and
 * set zone and start moment afterwards, because a new engine puts the clock back to the system's
 * time and zone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/LocalDateTime.h"
#include "platform/core/WallClock.h"

namespace gm {
namespace {

using namespace std::chrono;

struct Fields {
  int year, month, day, hour, minute, second;
};

// The text is printed with a failed check, to show which table row it belongs to.
void ExpectFields(const LocalDateTime& v, const Fields& f, const std::string& text) {
  EXPECT_EQ(v.year, f.year) << text;
  EXPECT_EQ(v.month, f.month) << text;
  EXPECT_EQ(v.day, f.day) << text;
  EXPECT_EQ(v.hour, f.hour) << text;
  EXPECT_EQ(v.minute, f.minute) << text;
  EXPECT_EQ(v.second, f.second) << text;
}

TEST(LocalDateTimeTest, StoredFormsOfEveryCultureReadAsTheSameMoment) {
  // With slashes the month comes first unless the first number cannot be a month, so 1/2/2027 is
  // the second of January. On the 12-hour clock, 12 AM is hour 0 and 12 PM is hour 12.
  struct Case {
    const char* text;
    Fields expected;
    bool hasOffset;
    // Minutes east of UTC: +05:30 is 5 * 60 + 30 = 330. It is 0 both for Z and for a text without
    // an offset, so hasOffset has to tell these apart.
    int offset;
  } cases[] = {
      {"2026-12-24T23:59:50+05:30", {2026, 12, 24, 23, 59, 50}, true, 330},
      {"2026-12-24T23:59:50-08:00", {2026, 12, 24, 23, 59, 50}, true, -480},
      {"2026-12-24T23:59:50Z", {2026, 12, 24, 23, 59, 50}, true, 0},
      {"2026-12-24T23:59:50.123+0100", {2026, 12, 24, 23, 59, 50}, true, 60},
      {"2026-12-24 23:59:50", {2026, 12, 24, 23, 59, 50}, false, 0},
      {"12/24/2026 23:59:50", {2026, 12, 24, 23, 59, 50}, false, 0},     // invariant culture
      {"12/24/2026 11:59:50 PM", {2026, 12, 24, 23, 59, 50}, false, 0},  // US general form
      {"1/2/2027 12:00:01 AM", {2027, 1, 2, 0, 0, 1}, false, 0},
      {"1/2/2027 12:00:01 PM", {2027, 1, 2, 12, 0, 1}, false, 0},
      {"24/12/2026 23:59:50", {2026, 12, 24, 23, 59, 50}, false, 0},  // day first: 24 cannot be a month
      {"24.12.2026 23:59:50", {2026, 12, 24, 23, 59, 50}, false, 0},  // dotted cultures are day first
      {"02.01.2027 7:05", {2027, 1, 2, 7, 5, 0}, false, 0},
      {"2026/12/24 23:59:50", {2026, 12, 24, 23, 59, 50}, false, 0},  // year first
      {"  12/31/2024 00:00:00 \n", {2024, 12, 31, 0, 0, 0}, false, 0},
      {"2/29/2024", {2024, 2, 29, 0, 0, 0}, false, 0},
  };
  for (const auto& c : cases) {
    auto v = LocalDateTime::ParseStored(c.text, "test");
    // An assert, because the next line reads the value and must not run without one.
    ASSERT_TRUE(v.has_value()) << c.text;
    ExpectFields(*v, c.expected, c.text);
    EXPECT_EQ(v->hasOffset, c.hasOffset) << c.text;
    EXPECT_EQ(v->offsetMinutes, c.offset) << c.text;
  }
}

TEST(LocalDateTimeTest, BadValuesGiveNothingAndALogLineNeverAThrow) {
  Engine engine;
  std::vector<std::string> lines;
  // The listener writes to a local by reference, so it must be removed before the test ends.
  int id = Console::AddListener([&](LogLevel, const std::string& m) { lines.emplace_back(m); });
  // The length of 20 is given because a plain C string would end at the NUL. A parser that stopped
  // there would see a valid date and accept the text.
  const std::string withNul("2026-12-24\0T00:00:00", 20);
  const char* texts[] = {"",
                         "True",
                         "2026-13-01T00:00:00",
                         "2026-02-29T00:00:00",  // not a leap year
                         "2026-12-24T24:00:00",
                         "2026-12-24T23:60:00",
                         "13/13/2026 10:00:00",
                         "12/24/2026 13:00:00 PM",
                         "12/24/2026 10:00:00 XM",
                         "12/24/26 10:00:00",
                         "2026-12-24T10:00:00+99:00",
                         "99999999999999999999-01-01T00:00:00",
                         "2026-12-24T10:00:00 trailing",
                         "0000-01-01T00:00:00"};
  for (const char* t : texts) {
    lines.clear();
    EXPECT_FALSE(LocalDateTime::ParseStored(t, "last_day_save_quests").has_value()) << t;
    // Exactly one line per bad value, and it names the key, so the log tells which stored value
    // was refused.
    ASSERT_EQ(lines.size(), 1u) << t;
    EXPECT_NE(lines[0].find("last_day_save_quests"), std::string::npos) << lines[0];
  }
  EXPECT_FALSE(LocalDateTime::ParseStored(withNul, "k").has_value());
  Console::RemoveListener(id);
  // The flag's form is strict: no culture forms, no space in place of the T.
  EXPECT_FALSE(LocalDateTime::ParseIso("12/24/2026 23:59:50").has_value());
  EXPECT_FALSE(LocalDateTime::ParseIso("2026-12-24 23:59:50").has_value());
  EXPECT_TRUE(LocalDateTime::ParseIso("2026-12-24T23:59:50").has_value());
}

TEST(LocalDateTimeTest, IsoRoundTripsAndCalendarArithmetic) {
  struct Case {
    const char* utc;  // seconds since the epoch as ISO UTC
    int offset;
    const char* local;
    int dayOfYear;
  } cases[] = {
      {"2026-12-24T18:29:50Z", 330, "2026-12-24T23:59:50+05:30", 358},
      {"2026-12-24T18:30:00Z", 330, "2026-12-25T00:00:00+05:30", 359},
      {"2027-01-01T07:59:59Z", -480, "2026-12-31T23:59:59-08:00", 365},
      {"2024-12-31T12:00:00Z", 0, "2024-12-31T12:00:00Z", 366},  // leap year
      {"2027-01-01T00:00:00Z", 0, "2027-01-01T00:00:00Z", 1},
      {"1969-12-31T23:59:59Z", 0, "1969-12-31T23:59:59Z", 365},  // before the epoch
  };
  for (const auto& c : cases) {
    // Each row goes from UTC to local time, to text and back to the same moment. 18:30 UTC plus
    // 330 minutes is midnight, so the second row lands on December 25, day 334 + 25 = 359.
    auto utc = LocalDateTime::ParseIso(c.utc);
    ASSERT_TRUE(utc) << c.utc;
    auto local = LocalDateTime::FromUtc(utc->ToUtc(), c.offset);
    EXPECT_EQ(local.ToIso(), c.local) << c.utc;
    EXPECT_EQ(local.DayOfYear(), c.dayOfYear) << c.utc;
    auto back = LocalDateTime::ParseIso(local.ToIso());
    ASSERT_TRUE(back) << c.local;
    EXPECT_EQ(back->ToUtc(), utc->ToUtc()) << c.local;
  }
  auto a = LocalDateTime::ParseIso("2026-12-31T23:59:59");
  auto b = LocalDateTime::ParseIso("2027-01-01T00:00:00");
  // The two moments are one second apart but on different dates, and the day number runs on across
  // the end of the year.
  EXPECT_EQ(b->DayNumber() - a->DayNumber(), 1);
  EXPECT_FALSE(a->SameDate(*b));
}

TEST(WallClockTest, StartsAtTheGivenMomentAndAdvancesWithTheRun) {
  Engine::Options o;
  o.headless = true;
  // Each step is 0.1 s long, so the 25 steps below make 2.5 s.
  o.fps = 10;
  Engine engine(o);
  // Must come before the conversion below, since the start text has no offset of its own.
  WallClock::SetZone(330);
  auto start = LocalDateTime::ParseIso("2026-12-24T23:59:58");
  ASSERT_TRUE(start);
  WallClock::StartAt(WallClock::ToUtc(*start));  // no offset in the text: the run's zone
  EXPECT_EQ(WallClock::LocalNow().ToIso(), "2026-12-24T23:59:58+05:30");
  for (int i = 0; i < 25; ++i) engine.Step();  // 2.5 simulated seconds
  // 23:59:58 plus 2.5 s is half a second past midnight. The text shows whole seconds, so the next
  // check looks for the remaining 500 ms.
  EXPECT_EQ(WallClock::LocalNow().ToIso(), "2026-12-25T00:00:00+05:30");
  EXPECT_EQ(WallClock::Now(), LocalDateTime::ParseIso("2026-12-24T18:30:00Z")->ToUtc() + milliseconds(500));
  // A new engine is a new run: the system clock and zone again.
  Engine next(o);
  // The two clocks are read one after the other, so a small difference is allowed.
  EXPECT_LT(abs(duration_cast<seconds>(WallClock::Now() - system_clock::now()).count()), 5);
}

TEST(WallClockTest, TheSystemZoneGivesTheLocalOffset) {
  const char* old = std::getenv("TZ");
  // Copied because changing the variable may invalidate the pointer from getenv. Later the pointer
  // is only tested for null. In the zone text below, a minus sign means east of UTC.
  const std::string saved = old ? old : "";
  ::setenv("TZ", "XST-03:30", 1);  // 3:30 east of UTC, no daylight saving
  ::tzset();
  Engine engine;
  auto local = LocalDateTime::ParseIso("2026-06-01T10:00:00");
  // 10:00 local minus 3:30 is 06:30 UTC, and the offset is 3 * 60 + 30 = 210 minutes.
  EXPECT_EQ(WallClock::ToUtc(*local), LocalDateTime::ParseIso("2026-06-01T06:30:00Z")->ToUtc());
  EXPECT_EQ(WallClock::OffsetAt(WallClock::ToUtc(*local)), 210);
  // An explicit zone takes precedence over the system's. One hour west of UTC turns 10:00 local
  // into 11:00 UTC.
  WallClock::SetZone(-60);
  EXPECT_EQ(WallClock::ToUtc(*local), LocalDateTime::ParseIso("2026-06-01T11:00:00Z")->ToUtc());
  // A variable that was not set is removed again, since an empty value is not the same as none.
  if (old)
    ::setenv("TZ", saved.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
}

}  // namespace
}  // namespace gm
