#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace gm {

// The handle of one transfer started by HttpClient. Every transfer ends exactly once, in the completion
// callback given to Start, whatever the race between the answer, a time-out and Cancel.
class HttpTransfer {
 public:
  // Asks the transfer to stop; it then completes with HttpError::Cancelled unless it had already finished.
  // Safe from any thread, any number of times, also after completion.
  void Cancel();
  bool CancelRequested() const { return cancelled_.load(std::memory_order_acquire); }
  // True once the completion callback has returned.
  bool IsDone() const;
  // Waits until the completion callback has returned; false when the time ran out first. Never call it from
  // a completion or progress callback (they run on the thread that would have to finish it).
  bool Wait(std::chrono::milliseconds timeout) const;
  void Wait() const;

  // Internal to HttpClient.
  explicit HttpTransfer(std::function<void()> wake) : wake_(std::move(wake)) {}
  void MarkDone();

 private:
  std::function<void()> wake_;
  std::atomic<bool> cancelled_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable doneChanged_;
  bool done_ = false;
};

}  // namespace gm
