#pragma once
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Halvix::Utility {

// A handle to a thread started by ThreadUtility. The thread runs on its own; nobody has to join it (the
// process waits for unfinished workers when it exits, as it would for foreground threads).
class WorkerThread {
 public:
  struct State {
    explicit State(std::string n) : name(std::move(n)) {}
    const std::string name;
    std::atomic<bool> finished{false};
    std::thread::id id;  // set before the thread starts its work
    std::mutex mutex;
    std::condition_variable ended;
  };

  WorkerThread() = default;
  explicit WorkerThread(std::shared_ptr<State> state) : state_(std::move(state)) {}

  explicit operator bool() const { return state_ != nullptr; }
  const std::string& Name() const;
  std::thread::id Id() const { return state_ ? state_->id : std::thread::id(); }
  bool IsAlive() const { return state_ && !state_->finished.load(std::memory_order_acquire); }
  // Waits until the thread has ended, callback included. A no-op from the thread itself.
  void Join() const;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace Halvix::Utility
