/*
 * Carries a cancel request to the network thread and the end of the transfer back to waiting
 * threads.
 */
#include "platform/net/HttpTransfer.h"

namespace gm {

void HttpTransfer::Cancel() {
  // Only the first call gets past the exchange, so repeated cancels wake the network thread once.
  if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
  if (wake_) wake_();
}

bool HttpTransfer::IsDone() const {
  std::lock_guard lock(mutex_);
  return done_;
}

bool HttpTransfer::Wait(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return doneChanged_.wait_for(lock, timeout, [this] { return done_; });
}

void HttpTransfer::Wait() const {
  std::unique_lock lock(mutex_);
  doneChanged_.wait(lock, [this] { return done_; });
}

void HttpTransfer::MarkDone() {
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  doneChanged_.notify_all();
}

}  // namespace gm
