/*
 * Serves the frame clock from one file-wide state, which the engine side writes through Current()
 * and the accessors read without a lock. Seconds are held as doubles and narrowed to float only on
 * return, so long runs do not accumulate float error.
 */
#include "platform/core/Time.h"

#include <algorithm>

#include "platform/core/StaticRegistry.h"

namespace gm {

namespace {
Time::State state;
const bool registered = StaticRegistry::Register([] { state = Time::State{}; });
}  // namespace

Time::State& Time::Current() {
  return state;
}
float Time::time() {
  return static_cast<float>(state.time);
}
float Time::deltaTime() {
  return static_cast<float>(state.deltaTime);
}
float Time::unscaledTime() {
  return static_cast<float>(state.unscaledTime);
}
float Time::unscaledDeltaTime() {
  return static_cast<float>(state.unscaledDeltaTime);
}
float Time::realtimeSinceStartup() {
  return static_cast<float>(state.realtime);
}
int64_t Time::frameCount() {
  return state.frameCount;
}
float Time::timeScale() {
  return state.timeScale;
}
void Time::setTimeScale(float scale) {
  // Time cannot run backwards: -2 is stored as 0, and so is NaN, because the comparison in max
  // fails.
  state.timeScale = std::max(0.0f, scale);
}

}  // namespace gm
