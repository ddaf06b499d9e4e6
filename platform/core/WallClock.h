#pragma once
#include <chrono>
#include <functional>

namespace gm {

// The UTC wall clock that dated records (cache retention) read. A test or a run with a set start time puts
// its own source in; every Engine starts with the system clock again. Safe from any thread.
class WallClock {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  using Source = std::function<TimePoint()>;

  static TimePoint Now();
  // An empty source restores the system clock.
  static void SetSource(Source source);
};

}  // namespace gm
