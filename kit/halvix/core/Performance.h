#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace Halvix::Diagnostics {

// Named stopwatches that log the time between StartExecution and EndExecution. Main thread only.
class Performance {
 public:
  static void StartExecution(const std::string& key);
  static void EndExecution(const std::string& key);
  // Key to start time in ticks (100 ns).
  static const std::map<std::string, int64_t>& RegisteredExecutions();
};

}  // namespace Halvix::Diagnostics
