/*
 * Runs posted callbacks one after another on a single background thread. Post queues the work and
 * wakes the loop, which takes the oldest entry and runs it without holding the lock; Drain waits
 * on the same condition variable until the queue is empty and nothing is running. One mutex guards
 * the queue, both flags and the thread handle. The callback given to StaticRegistry empties the
 * queue but leaves the thread alive.
 */
#include "platform/android/NativeThread.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/android/NativeTimers.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/StaticRegistry.h"

namespace gm::android {

namespace {

class Worker {
 public:
  // Waiting work is dropped, but a callback already running still finishes, because join waits for
  // it.
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
      queue_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Post(std::function<void()> work) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
      queue_.push_back(std::move(work));
      // Started by the first post, and under the lock, so IsWorker cannot read thread_ while it is
      // being assigned.
      if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    }
    changed_.notify_all();
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    queue_.clear();
  }
  void Drain() {
    // On the worker itself busy_ is already true, so the wait below would never end.
    if (IsWorker()) return;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }
  bool IsWorker() {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == thread_.get_id();
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stop_ || !queue_.empty(); });
      if (stop_) return;
      auto work = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      // Callbacks run unlocked so that they can post more work without deadlocking on mutex_.
      lock.unlock();
      // An exception that left the thread's function would end the process.
      try {
        work();
      } catch (const std::exception& e) {
        Console::Error(std::string("Native thread: a callback threw: ") + e.what());
      } catch (...) {
        Console::Error("Native thread: a callback threw");
      }
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::function<void()>> queue_;
  std::thread thread_;
  bool stop_ = false, busy_ = false;
};

Worker& TheWorker() {
  static Worker w;
  return w;
}
const bool registered = StaticRegistry::Register([] { TheWorker().Clear(); });

}  // namespace

void NativeThread::Post(std::function<void()> work) {
  (void)registered;
  // The timers' system drains this thread every headless frame; make sure it takes part in this run.
  if (MainThreadQueue::IsMainThread())
    if (Engine* engine = Engine::Current()) engine->System<NativeTimers>();
  TheWorker().Post(std::move(work));
}
bool NativeThread::IsNativeThread() {
  return TheWorker().IsWorker();
}
void NativeThread::Drain() {
  TheWorker().Drain();
}

}  // namespace gm::android
