#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/EngineSystem.h"

namespace gm::android {

// The natives' delays (an answer's latency, a dialog answered after a while) on the engine's unscaled time,
// so they pass while the game is paused and headless runs reproduce them frame for frame. Due work runs on
// the main thread at the start of a frame; natives that answer from their own thread post from there.
class NativeTimers : public EngineSystem {
 public:
  // Runs work once seconds of unscaled time have passed (from any thread; no engine: never). Returns an
  // id for Cancel.
  static uint64_t After(double seconds, std::function<void()> work);
  static void Cancel(uint64_t id);

  // The engine run natives answer for; it changes when the engine shuts down or a new one starts, and an
  // answer of an earlier run is dropped instead of reaching objects that are gone.
  static uint64_t Run();

  void OnPreUpdate() override;
  void OnShutdown() override;

 private:
  struct Item {
    uint64_t id;
    double due;
    std::function<void()> work;
  };
  std::vector<Item> items_;
};

}  // namespace gm::android
