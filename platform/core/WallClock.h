#pragma once
#include <chrono>
#include <functional>
#include <optional>

#include "platform/core/LocalDateTime.h"

namespace gm {

// The wall clock that dated records (cache retention, the days of daily content) read: UTC, and the local
// date and time in the run's zone. A test or a run with a set start time puts its own source in; every Engine
// starts with the system clock and the system's zone again. Safe from any thread.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  using Source = std::function<TimePoint()>;

  static TimePoint Now();
  // An empty source restores the system clock.
  static void SetSource(Source source);

  // From now on the clock reads `utc` plus the run's seconds elapsed since this call (the engine reports
  // them each frame: simulated headless, real in the window), so a headless run crosses midnight the same
  // way every time.
  static void StartAt(TimePoint utc);
  // Engine side: the run's unscaled seconds since it started.
  static void SetRunSeconds(double seconds);

  // The run's time zone: a fixed offset from UTC in minutes, or nullopt for the system's zone.
  static void SetZone(std::optional<int> offsetMinutes);
  static int OffsetAt(TimePoint utc);  // minutes east of UTC in the run's zone at that instant
  static LocalDateTime ToLocal(TimePoint utc);
  static LocalDateTime LocalNow();
  // The instant of a local date-time: its own offset when it names one, else the run's zone.
  static TimePoint ToUtc(const LocalDateTime& local);
};

}  // namespace gm
