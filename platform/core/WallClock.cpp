/*
 * Gives UTC from a replaceable source, or the system clock when none is set, and converts to and
 * from local time by a fixed or system zone. The mutex guards source and zone; the run's elapsed
 * time is a separate atomic, so a source can read it without the lock. A registered reset restores
 * the defaults.
 */
#include "platform/core/WallClock.h"

#include <atomic>
#include <cmath>
#include <ctime>
#include <memory>
#include <mutex>

#include "platform/core/StaticRegistry.h"

namespace gm {

namespace {

std::mutex mutex;
std::shared_ptr<const WallClock::Source> source;
std::optional<int> zone;
std::atomic<int64_t> runMicros{0};

const bool registered = StaticRegistry::Register([] {
  WallClock::SetSource({});
  WallClock::SetZone(std::nullopt);
  runMicros = 0;
});

}  // namespace

WallClock::TimePoint WallClock::Now() {
  std::shared_ptr<const Source> current;
  {
    std::lock_guard lock(mutex);
    current = source;
  }
  // Called after unlocking, so a source may use WallClock itself; the shared pointer keeps it
  // alive if another thread replaces it meanwhile.
  return current ? (*current)() : std::chrono::system_clock::now();
}

void WallClock::SetSource(Source s) {
  std::lock_guard lock(mutex);
  source = s ? std::make_shared<const Source>(std::move(s)) : nullptr;
}

void WallClock::StartAt(TimePoint utc) {
  // Remembers the run time already elapsed: started at 23:59:50 when the run is at 5 s, the clock
  // reads midnight at 15 s.
  const int64_t at = runMicros.load();
  SetSource([utc, at] {
    return utc +
           std::chrono::duration_cast<TimePoint::duration>(std::chrono::microseconds(runMicros.load() - at));
  });
}

void WallClock::SetRunSeconds(double seconds) {
  runMicros.store(std::llround(seconds * 1e6));  // to the microsecond, so whole steps sum exactly
}

void WallClock::SetZone(std::optional<int> offsetMinutes) {
  std::lock_guard lock(mutex);
  zone = offsetMinutes;
}

int WallClock::OffsetAt(TimePoint utc) {
  {
    std::lock_guard lock(mutex);
    if (zone) return *zone;
  }
  const std::time_t t = std::chrono::system_clock::to_time_t(utc);
  std::tm local{};
  if (!localtime_r(&t, &local)) return 0;
  // tm_gmtoff is in seconds east of UTC, so 19800 becomes 330 minutes.
  return static_cast<int>(local.tm_gmtoff / 60);
}

LocalDateTime WallClock::ToLocal(TimePoint utc) {
  return LocalDateTime::FromUtc(utc, OffsetAt(utc));
}

LocalDateTime WallClock::LocalNow() {
  return ToLocal(Now());
}

WallClock::TimePoint WallClock::ToUtc(const LocalDateTime& local) {
  if (local.hasOffset) return local.ToUtc();
  std::optional<int> fixed;
  {
    std::lock_guard lock(mutex);
    fixed = zone;
  }
  LocalDateTime v = local;
  v.hasOffset = true;
  if (fixed) {
    v.offsetMinutes = *fixed;
    return v.ToUtc();
  }
  // The system's zone: its offset at that local time (the first reading of a time that occurs twice).
  std::tm tm{};
  tm.tm_year = local.year - 1900;
  tm.tm_mon = local.month - 1;
  tm.tm_mday = local.day;
  tm.tm_hour = local.hour;
  tm.tm_min = local.minute;
  tm.tm_sec = local.second;
  // Lets mktime decide whether daylight saving time applies on that date.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // When mktime fails, the local time is read as if it were UTC.
  if (t == static_cast<std::time_t>(-1)) {
    v.offsetMinutes = 0;
    return v.ToUtc();
  }
  return std::chrono::system_clock::from_time_t(t);
}

}  // namespace gm
