#pragma once
#include <cstdint>

namespace gm {

// The frame clock of the current engine. Headless runs advance a fixed step (deterministic); the window
// uses the real clock. "Real" time is unscaled; headless it is simulated as well so runs reproduce.
class Time {
 public:
  static float time();               // scaled seconds since start, at the start of this frame
  static float deltaTime();          // scaled duration of this frame
  static float unscaledTime();       // unscaled seconds since start
  static float unscaledDeltaTime();  // unscaled duration of this frame
  static float realtimeSinceStartup();
  static int64_t frameCount();
  static float timeScale();
  static void setTimeScale(float scale);

  // Engine side.
  struct State {
    double time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0, realtime = 0;
    int64_t frameCount = 0;
    float timeScale = 1;
  };
  static State& Current();
};

}  // namespace gm
