/*
 * Queues callbacks for the main thread and runs worker threads whose outcome is logged. Other
 * threads push nodes onto one atomic list; the pump detaches that list whole, reverses it into
 * queue order and runs each callback behind a guard. Callbacks that may be taken back also have
 * their id in a locked set, and erasing the id decides whether pump or remover wins. Workers sit
 * in one list under one mutex, and whoever moves a thread out of the list is the one that joins
 * it.
 */
#include "kit/halvix/core/ThreadUtility.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/TaskCanceledException.h"
#include "kit/halvix/core/ThreadAbortException.h"
#include "platform/core/Console.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/StaticRegistry.h"

namespace Halvix::Utility {

namespace {

inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

struct Slab;
struct Node {
  ThreadUtility::Callback fn;
  uint64_t id = 0;  // non-zero for callbacks that may be taken back
  Node* next = nullptr;
  Slab* slab = nullptr;
};

// Nodes come from per-thread blocks, so queuing a callback rarely allocates and the pump walks memory that
// lies together. A block counts one reference per node not yet run plus one for the thread filling it;
// whoever drops the last one frees it.
struct Slab {
  static constexpr size_t kNodes = 256;
  std::atomic<size_t> refs{kNodes + 1};
  size_t used = 0;  // by the filling thread only
  Node nodes[kNodes];
};

// fetch_sub returns the count from before the subtraction, so equality with count means this call
// brought it to zero. Acquire-release order makes other threads' last use of the block happen
// before the delete.
void Release(Slab* slab, size_t count) {
  if (slab->refs.fetch_sub(count, std::memory_order_acq_rel) == count) delete slab;
}

struct SlabHolder {
  Slab* current = nullptr;
  ~SlabHolder() {
    // Gives back the filler's own reference and those of the nodes never handed out. With 10 of
    // 256 nodes used, 257 - 247 leaves 10, one for each queued node, and the last of them to be
    // consumed frees the block.
    if (current) Release(current, Slab::kNodes - current->used + 1);
  }
};
thread_local SlabHolder slabs;

// Takes no lock, since the block being filled belongs to the calling thread.
Node* NewNode(ThreadUtility::Callback fn, uint64_t id) {
  Slab*& slab = slabs.current;
  if (!slab || slab->used == Slab::kNodes) {
    // The full block loses only its filler's reference; nodes still waiting keep it alive, and if
    // all have run it is freed here.
    if (slab) Release(slab, 1);
    slab = new Slab();
  }
  Node* n = &slab->nodes[slab->used++];
  n->fn = std::move(fn);
  n->id = id;
  n->next = nullptr;
  n->slab = slab;
  return n;
}

void Consume(Node* n) {
  // Destroys what the callback captured now instead of when the whole block goes. It must come
  // before Release, which may free the node's memory.
  n->fn = nullptr;
  Release(n->slab, 1);
}

// The waiting callbacks, newest first. Pushed with a compare-and-exchange loop, taken whole by exchange.
std::atomic<Node*> head{nullptr};
std::atomic<bool> wasDispatched{false};
// Starts at 1 because id 0 marks a callback that cannot be taken back.
std::atomic<uint64_t> nextId{1};

std::mutex& RemovableMutex() {
  static std::mutex m;
  return m;
}
// Ids of callbacks still waiting and not taken back. Hold RemovableMutex for every access.
std::unordered_set<uint64_t>& Removable() {
  static std::unordered_set<uint64_t> ids;
  return ids;
}

// A failed exchange stores the current head in node->next, so the loop needs no body. Release
// order pairs with the pump's acquire, which makes the node's contents visible there. As nodes are
// only ever taken as a whole list, a reused node address cannot corrupt the links.
void Push(Node* node) {
  node->next = head.load(std::memory_order_relaxed);
  while (
      !head.compare_exchange_weak(node->next, node, std::memory_order_release, std::memory_order_relaxed)) {
  }
}

// Drops callbacks without running them. The next pointer is read first because Consume may free
// the block holding the node.
void ConsumeList(Node* n) {
  while (n) {
    Node* next = n->next;
    Consume(n);
    n = next;
  }
}

// Follows nested exceptions by recursion: "load failed" wrapping "no file" gives the first text,
// then " ---> no file" on a new line. With nothing nested, the rethrow does nothing.
std::string Describe(const std::exception& e) {
  std::string text = e.what();
  try {
    std::rethrow_if_nested(e);
  } catch (const std::exception& inner) {
    text += "\n ---> " + Describe(inner);
  } catch (...) {
    text += "\n ---> unknown exception";
  }
  return text;
}

// Finds an abort at any depth below e, but does not test e itself. The abort handler must precede
// the std::exception one, which would otherwise catch it too.
bool HasNestedAbort(const std::exception& e) {
  try {
    std::rethrow_if_nested(e);
  } catch (const ThreadAbortException&) {
    return true;
  } catch (const std::exception& inner) {
    return HasNestedAbort(inner);
  } catch (...) {
  }
  return false;
}

// Keeps a throwing callback from ending the pump loop or the worker that called it.
void RunGuarded(const ThreadUtility::Callback& fn, std::string_view what) {
  try {
    fn();
  } catch (const std::exception& e) {
    Log::ErrorFormat("Exception in {0}:\n{1}", what, Describe(e));
  } catch (...) {
    Log::ErrorFormat("Exception in {0}:\n{1}", what, "unknown exception");
  }
}

// Workers still running when the process exits are waited for, as foreground threads would be.
struct Workers {
  std::mutex mutex;
  std::vector<std::pair<std::shared_ptr<WorkerThread::State>, std::thread>> threads;
};
Workers& W() {
  static Workers* workers = new Workers();  // never destroyed: threads may end during exit
  return *workers;
}

void JoinAtExit() {
  ThreadUtility::JoinWorkers();
}

void EnsureExitJoin() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Build what workers write through before registering, so it is torn down only after the join.
    Log::Instance();
    gm::Console::RemoveListener(0);
    std::atexit(JoinAtExit);
  });
}

// Joins workers that have already finished, so the list does not grow with each start. Joining
// happens outside the lock to leave the list free for other threads. A worker calling this never
// joins itself, since its own flag is not set yet.
void Reap() {
  std::vector<std::thread> done;
  {
    std::lock_guard lock(W().mutex);
    auto& list = W().threads;
    for (auto it = list.begin(); it != list.end();) {
      if (it->first->finished.load(std::memory_order_acquire)) {
        done.push_back(std::move(it->second));
        it = list.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto& t : done) t.join();
}

void Finish(WorkerThread::State& state) {
  // Setting the flag under the mutex keeps a waiter in Join from missing the notification between
  // testing the flag and going to sleep.
  std::lock_guard lock(state.mutex);
  state.finished.store(true, std::memory_order_release);
  state.ended.notify_all();
}

void RunWorker(WorkerThread::State& state, const ThreadUtility::Callback& target,
               const ThreadUtility::AsyncTarget& asyncTarget, bool async,
               const ThreadUtility::Callback& callback) {
  const std::string& name = state.name;
  // An empty target ends here: no Started or Result line is logged and the callback does not run.
  if (async ? !asyncTarget : !target) {
    Log::Error("Target method passed to the thread is null");
    return;
  }
  Log::InfoFormat("[Thread / {0}] Started", name);
  std::string result = "Success";
  try {
    if (async) {
      std::future<void> task = asyncTarget();
      // Blocks until the work ends and rethrows its exception here, so the handlers below serve
      // both kinds of target.
      task.get();
    } else {
      target();
    }
  } catch (const ThreadAbortException&) {
    Log::Error("Thread aborted while executing " + name);
    result = "Aborted";
  } catch (const TaskCanceledException& e) {
    if (async) {
      result = "Async task cancelled.";
    } else {
      Log::ErrorFormat("Exception while executing thread:\n{0}", Describe(e));
      result = "Unexpected error";
    }
  } catch (const std::exception& e) {
    if (HasNestedAbort(e)) {
      Log::Error("Thread aborted with nested exception while executing " + name);
      result = "Aborted with nested exception";
    } else {
      Log::ErrorFormat("Exception while executing thread:\n{0}", Describe(e));
      result = "Unexpected error";
    }
  } catch (...) {
    Log::ErrorFormat("Exception while executing thread:\n{0}", "unknown exception");
    result = "Unexpected error";
  }
  Log::InfoFormat("[Thread / {0}] Result: {1}", name, result);
  // Runs after every outcome, failures included, and after the result line.
  if (callback) RunGuarded(callback, "the callback of thread " + name);
}

WorkerThread Start(std::string name, ThreadUtility::Callback target, ThreadUtility::AsyncTarget asyncTarget,
                   bool async, ThreadUtility::Callback callback) {
  EnsureExitJoin();
  // Must precede the lock below, because Reap takes the same non-recursive mutex.
  Reap();
  auto state = std::make_shared<WorkerThread::State>(std::move(name));
  std::lock_guard lock(W().mutex);  // held until the thread is listed, so Join always finds it
  std::thread thread([state, target = std::move(target), asyncTarget = std::move(asyncTarget), async,
                      callback = std::move(callback)] {
    {
      // Wait for the starter to record the id before doing anything observable.
      std::lock_guard started(W().mutex);
    }
    try {
      RunWorker(*state, target, asyncTarget, async, callback);
    } catch (...) {
      // Only an output or the logger itself can get here; the thread must still end quietly.
      gm::Console::Error("worker thread '" + state->name + "' failed while logging its outcome");
    }
    Finish(*state);
  });
  // Written while the new thread is still held at the mutex, so the target already sees its own id
  // in the state.
  state->id = thread.get_id();
  W().threads.emplace_back(state, std::move(thread));
  return WorkerThread(state);
}

// Resets the dispatcher: waiting callbacks are dropped unrun and the calling thread becomes the
// main one. nextId keeps counting, so an id from before the reset cannot match a later callback.
const bool registered = gm::StaticRegistry::Register([] {
  ConsumeList(head.exchange(nullptr));
  wasDispatched.store(false);
  {
    std::lock_guard lock(RemovableMutex());
    Removable().clear();
  }
  ThreadUtility::SetMainThreadId();
});

}  // namespace

void ThreadUtility::SetMainThreadId() {
  gm::MainThreadQueue::SetMainThread(std::this_thread::get_id());
}

bool ThreadUtility::IsMainThread() {
  return gm::MainThreadQueue::IsMainThread();
}

bool ThreadUtility::WasDispatched() {
  return wasDispatched.load(std::memory_order_acquire);
}

// On the main thread the work runs before this returns, ahead of callbacks already queued.
// Elsewhere it is queued with id 0, which spares the pump the lock. An empty callback is ignored.
void ThreadUtility::ExecuteOnMainThread(Callback callback) {
  if (!callback) return;
  if (!IsMainThread()) {
    Push(NewNode(std::move(callback), 0));
    return;
  }
  if (!wasDispatched.load(std::memory_order_acquire))
    Log::Warning(
        "The main thread dispatcher method was never called. Make sure that the method "
        "ThreadUtility.InvokeAwaitingCallbacks is invoked, or that the IFrameHostService is initialized, so "
        "that it invokes it every frame.");
  RunGuarded(callback, "a main-thread callback");
}

// Queues even when called on the main thread. An empty callback gives 0.
uint64_t ThreadUtility::AddAwaitingCallback(Callback callback) {
  if (!callback) return 0;
  uint64_t id = nextId.fetch_add(1);
  {
    // The id must be listed before the push; otherwise a pump in between would find it absent and
    // discard the callback as taken back.
    std::lock_guard lock(RemovableMutex());
    Removable().insert(id);
  }
  Push(NewNode(std::move(callback), id));
  return id;
}

// Only the id goes; the node stays queued until the pump discards it. False for 0, an unknown id,
// or a callback that has started or was already taken back.
bool ThreadUtility::RemoveAwaitingCallback(uint64_t id) {
  if (!id) return false;
  std::lock_guard lock(RemovableMutex());
  return Removable().erase(id) > 0;
}

void ThreadUtility::InvokeAwaitingCallbacks() {
  wasDispatched.store(true, std::memory_order_release);
  // Callbacks queued from here on, even by those run below, wait for the next call.
  Node* list = head.exchange(nullptr, std::memory_order_acquire);
  // Oldest first.
  Node* ordered = nullptr;
  // Pushes of A, B, C arrive as C, B, A; moving each node to the front of ordered restores A, B,
  // C.
  while (list) {
    Node* next = list->next;
    list->next = ordered;
    ordered = list;
    list = next;
  }
  while (ordered) {
    Node* node = ordered;
    ordered = ordered->next;
    bool run = true;
    if (node->id) {
      // Checked just before each run, so an earlier callback can still take back a later one. The
      // lock ends before the callback runs, letting it add or remove callbacks without deadlock.
      std::lock_guard lock(RemovableMutex());
      run = Removable().erase(node->id) > 0;  // else taken back
    }
    if (run) RunGuarded(node->fn, "a main-thread callback");
    Consume(node);
  }
}

WorkerThread ThreadUtility::RunMethodInThread(std::string name, Callback targetMethod, Callback callback) {
  return Start(std::move(name), std::move(targetMethod), {}, false, std::move(callback));
}

WorkerThread ThreadUtility::RunMethodInThreadAsync(std::string name, AsyncTarget targetMethod,
                                                   Callback callback) {
  return Start(std::move(name), {}, std::move(targetMethod), true, std::move(callback));
}

// Threads are joined outside the lock because workers need that mutex to begin and to start
// others. The calling thread's own entry is left in place, as a thread cannot join itself.
void ThreadUtility::JoinWorkers() {
  const auto self = std::this_thread::get_id();
  for (;;) {
    std::vector<std::thread> joinable;
    {
      std::lock_guard lock(W().mutex);
      auto& list = W().threads;
      for (auto it = list.begin(); it != list.end();) {
        if (it->first->id != self) {
          joinable.push_back(std::move(it->second));
          it = list.erase(it);
        } else {
          ++it;
        }
      }
    }
    if (joinable.empty()) return;
    // Workers may start workers; go round until none is left.
    for (auto& t : joinable) t.join();
  }
}

void WorkerThread::Join() const {
  if (!state_ || state_->id == std::this_thread::get_id()) return;
  std::thread thread;
  {
    std::lock_guard lock(W().mutex);
    auto& list = W().threads;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& e) { return e.first == state_; });
    if (it != list.end()) {
      thread = std::move(it->second);
      list.erase(it);
    }
  }
  if (thread.joinable()) {
    thread.join();
    return;
  }
  // Another caller has already taken the thread out of the list, so wait for the flag set by
  // Finish instead.
  std::unique_lock lock(state_->mutex);
  state_->ended.wait(lock, [&] { return state_->finished.load(); });
}

}  // namespace Halvix::Utility
