#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace gearmend_app {

// Plays the game as a person would, only through the pointer: for each stage of polishing and painting it
// looks at the car from the camera, holds the finger so that the tool sweeps the visible body of that
// stage, goes over the spots that still look unfinished, and waits for the stage to move on. It changes the
// wheels and runs the dynamometer once those tools are unlocked, then sells the finished car and buys the
// next. Where a screen is not there yet it calls the operation that screen's button stands for.
class AutoplayBot {
 public:
  enum class Status { Running, Finished, Failed };

  // Seconds in one stage without the stage moving on before the bot gives up.
  static constexpr double kStageTimeout = 60;
  // Seconds to wait for the main scene and the car before giving up.
  static constexpr double kStartTimeout = 30;

  // cars: how many cars to play and sell (--autoplay N); seed chooses the bot's small variations (--seed).
  AutoplayBot(int cars, uint64_t seed);
  ~AutoplayBot();
  AutoplayBot(const AutoplayBot&) = delete;
  AutoplayBot& operator=(const AutoplayBot&) = delete;

  // Looks at the game and queues the pointer's moves for the next frame. Call once before every frame.
  Status Tick();
  // Why the bot stopped (set when Finished or Failed), and the figures of the run, one line each.
  const std::string& message() const;
  const std::string& summary() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace gearmend_app
