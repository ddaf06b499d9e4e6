#pragma once
#include <functional>

namespace gm::android {

// The thread natives answer from, as the device's libraries call back on threads of their own: work posted
// here runs in order on one worker thread, never on the main thread. Every engine run starts with an empty
// queue (work of an earlier run still waiting is dropped). Headless, each frame starts once the work given so
// far has run (NativeTimers), so answers arrive at the same frame on every run.
class NativeThread {
 public:
  static void Post(std::function<void()> work);
  static bool IsNativeThread();
  // Blocks until everything posted so far has run (tests).
  static void Drain();
};

}  // namespace gm::android
