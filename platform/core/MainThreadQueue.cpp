/*
 * Passes closures from any thread to the one that pumps: posting appends under the mutex, and
 * pumping takes the whole batch and runs it in posting order.
 */
#include "platform/core/MainThreadQueue.h"

#include <atomic>
#include <exception>
#include <string>

#include "platform/core/Console.h"

namespace gm {

namespace {
// Starts as the thread that runs static initialisation, until SetMainThread replaces it.
std::atomic<std::thread::id> mainThread{std::this_thread::get_id()};
}

void MainThreadQueue::Post(std::function<void()> work) {
  if (!work) return;
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(work));
}

size_t MainThreadQueue::Pump() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(mutex_);
    // Swapping under the lock and running outside it lets a callback post again without
    // deadlocking on the mutex.
    batch.swap(queue_);
  }
  for (auto& work : batch) {
    try {
      work();
    } catch (const std::exception& e) {
      Console::Error(std::string("main-thread callback failed: ") + e.what());
    } catch (...) {
      Console::Error("main-thread callback failed: unknown exception");
    }
  }
  return batch.size();
}

size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

MainThreadQueue& MainThreadQueue::Engine() {
  static MainThreadQueue queue;
  return queue;
}

bool MainThreadQueue::IsMainThread() {
  return std::this_thread::get_id() == mainThread.load();
}
void MainThreadQueue::SetMainThread(std::thread::id id) {
  mainThread.store(id);
}

}  // namespace gm
