#include "platform/core/WallClock.h"

#include <memory>
#include <mutex>

#include "platform/core/StaticRegistry.h"

namespace gm {

namespace {

std::mutex mutex;
std::shared_ptr<const WallClock::Source> source;

const bool registered = StaticRegistry::Register([] { WallClock::SetSource({}); });

}  // namespace

WallClock::TimePoint WallClock::Now() {
  std::shared_ptr<const Source> current;
  {
    std::lock_guard lock(mutex);
    current = source;
  }
  return current ? (*current)() : std::chrono::system_clock::now();
}

void WallClock::SetSource(Source s) {
  std::lock_guard lock(mutex);
  source = s ? std::make_shared<const Source>(std::move(s)) : nullptr;
}

}  // namespace gm
