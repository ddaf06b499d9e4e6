/*
 * Stores a start tick under each key and, at the end, logs the elapsed time in seconds and in 60
 * FPS frames. A key is in the map only while its measurement runs, which is how both methods spot
 * a call out of turn.
 */
#include "kit/halvix/core/Performance.h"

#include <chrono>

#include "kit/halvix/core/Log.h"
#include "platform/core/StaticRegistry.h"

namespace Halvix::Diagnostics {

namespace {
std::map<std::string, int64_t> executions;
const bool registered = gm::StaticRegistry::Register([] { executions.clear(); });

// A monotonic clock, so a wall-clock adjustment cannot make a measurement negative.
int64_t NowTicks() {
  using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;
  return std::chrono::duration_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void Performance::StartExecution(const std::string& key) {
  // A repeated start keeps the first start time, so the running measurement is not cut short.
  if (executions.contains(key)) {
    Log::InfoFormat("The key {0} already is measured. ignoring", key);
    return;
  }
  executions[key] = NowTicks();
}

void Performance::EndExecution(const std::string& key) {
  auto it = executions.find(key);
  if (it == executions.end()) {
    Log::InfoFormat("The key {0} already not being currently measured. ignoring", key);
    return;
  }
  // There are 1e7 ticks in a second: 5,000,000 ticks give 0.5 seconds, logged as about 30 frames.
  double seconds = static_cast<double>(NowTicks() - it->second) / 1e7;
  executions.erase(it);
  const float frame = 0.016666668f;
  Log::InfoFormat("Execution of {0} ended. Measured time: {1}. Approx: {2} 60FPS frames", key, seconds,
                  seconds / frame);
}

const std::map<std::string, int64_t>& Performance::RegisteredExecutions() {
  return executions;
}

}  // namespace Halvix::Diagnostics
