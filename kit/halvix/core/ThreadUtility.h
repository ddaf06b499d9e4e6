#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <string>

#include "kit/halvix/core/WorkerThread.h"

namespace Halvix::Utility {

// Main-thread dispatch and worker threads for the kits.
//
// ExecuteOnMainThread(work) runs work at once when called on the main thread, and otherwise queues it for
// the next pump, which the kit's frame host runs once a frame after the frame's update subscribers. Queuing
// is lock-free (a compare-and-exchange on the list head) and the pump takes the whole list in one atomic
// exchange, so nothing queued is lost or run twice. A callback that throws is logged and the ones after it
// still run.
//
// RunMethodInThread(name, target, callback) runs target on a new thread, logs "[Thread / name] Started" and
// "[Thread / name] Result: ..." around it, and never lets an exception out of the thread: it is logged and
// callback still runs (on the worker; wrap it with ExecuteOnMainThread to reach the main thread).
class ThreadUtility {
 public:
  using Callback = std::function<void()>;
  using AsyncTarget = std::function<std::future<void>()>;

  // Records the calling thread as the main thread (done by every engine run at start).
  static void SetMainThreadId();
  static bool IsMainThread();

  static void ExecuteOnMainThread(Callback callback);
  // The pump: call once a frame on the main thread.
  static void InvokeAwaitingCallbacks();
  // Queues a callback that can still be taken back before the pump reaches it. Returns its id (never 0).
  static uint64_t AddAwaitingCallback(Callback callback);
  // True when the callback was still waiting and will not run.
  static bool RemoveAwaitingCallback(uint64_t id);
  static bool WasDispatched();

  static WorkerThread RunMethodInThread(std::string name, Callback targetMethod, Callback callback = {});
  // The target starts asynchronous work and returns its future; the thread waits for it. A future that
  // ends with TaskCanceledException reports "Async task cancelled." without an error line.
  static WorkerThread RunMethodInThreadAsync(std::string name, AsyncTarget targetMethod,
                                             Callback callback = {});
  // Waits for every worker started so far (shutdown and tests).
  static void JoinWorkers();
};

}  // namespace Halvix::Utility
