#pragma once
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace gm {

// Work posted from any thread, run on the main thread when the queue is pumped. A callback that throws is
// logged and does not stop the ones queued after it.
class MainThreadQueue {
 public:
  void Post(std::function<void()> work);
  // Runs what was queued before the call; work posted meanwhile waits for the next pump.
  size_t Pump();
  size_t Pending() const;

  // The queue the engine pumps every frame; platform code (net, native stand-ins) posts here.
  static MainThreadQueue& Engine();
  static bool IsMainThread();
  static void SetMainThread(std::thread::id id);

 private:
  mutable std::mutex mutex_;
  std::vector<std::function<void()>> queue_;
};

}  // namespace gm
