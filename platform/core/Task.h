#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/MainThreadQueue.h"

namespace gm {

// The outcome of an awaitable operation; continuations always run on the main thread (at once when the
// result is set there, else through the engine's main-thread queue).
template <class T>
class TaskState {
 public:
  using Value = std::conditional_t<std::is_void_v<T>, bool, T>;

  bool IsCompleted() const {
    std::lock_guard lock(mutex_);
    return done_;
  }
  bool IsCancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
  }
  bool IsFaulted() const {
    std::lock_guard lock(mutex_);
    return error_ != nullptr;
  }
  std::exception_ptr Error() const {
    std::lock_guard lock(mutex_);
    return error_;
  }

  bool SetValue(Value v) {
    return Complete([&] { value_ = std::move(v); });
  }
  bool SetError(std::exception_ptr e) {
    return Complete([&] { error_ = e; });
  }
  bool SetCancelled() {
    return Complete([&] { cancelled_ = true; });
  }

  void OnCompleted(std::function<void()> continuation) {
    {
      std::lock_guard lock(mutex_);
      if (!done_) {
        continuations_.push_back(std::move(continuation));
        return;
      }
    }
    Dispatch(std::move(continuation));
  }

  // Throws the stored error, or std::runtime_error when cancelled or not completed.
  Value Get() const {
    std::lock_guard lock(mutex_);
    if (error_) std::rethrow_exception(error_);
    if (cancelled_) throw std::runtime_error("task cancelled");
    if (!value_) throw std::runtime_error("task not completed");
    return *value_;
  }

 private:
  template <class F>
  bool Complete(F set) {
    std::vector<std::function<void()>> run;
    {
      std::lock_guard lock(mutex_);
      if (done_) return false;
      set();
      done_ = true;
      run.swap(continuations_);
    }
    for (auto& c : run) Dispatch(std::move(c));
    return true;
  }
  static void Dispatch(std::function<void()> c) {
    if (MainThreadQueue::IsMainThread())
      c();
    else
      MainThreadQueue::Engine().Post(std::move(c));
  }

  mutable std::mutex mutex_;
  bool done_ = false;
  bool cancelled_ = false;
  std::optional<Value> value_;
  std::exception_ptr error_;
  std::vector<std::function<void()>> continuations_;
};

template <class T>
class Task;

// Coroutines waiting on a task that never completes would keep their frames, and everything the frames
// hold, for ever. The outermost engine destroys the ones still waiting when it shuts down; a continuation
// that comes after that finds its entry gone and resumes nothing.
class SuspendedTasks {
 public:
  struct Entry {
    std::coroutine_handle<> handle;
  };
  static std::shared_ptr<Entry> Add(std::coroutine_handle<> h) {
    auto e = std::make_shared<Entry>(Entry{h});
    std::lock_guard lock(Mutex());
    Waiting().emplace(e.get(), e);
    return e;
  }
  // True when the entry was still waiting: the caller resumes it.
  static bool Take(const std::shared_ptr<Entry>& e) {
    std::lock_guard lock(Mutex());
    return Waiting().erase(e.get()) == 1;
  }
  static void DestroyAll() {
    std::unordered_map<Entry*, std::shared_ptr<Entry>> all;
    {
      std::lock_guard lock(Mutex());
      all.swap(Waiting());
    }
    for (auto& [_, e] : all) e->handle.destroy();
  }
  static size_t Count() {
    std::lock_guard lock(Mutex());
    return Waiting().size();
  }

 private:
  static std::mutex& Mutex() {
    static std::mutex m;
    return m;
  }
  static std::unordered_map<Entry*, std::shared_ptr<Entry>>& Waiting() {
    static std::unordered_map<Entry*, std::shared_ptr<Entry>> w;
    return w;
  }
};

// Completes a Task from outside (a callback, another thread).
template <class T>
class TaskCompletionSource {
 public:
  TaskCompletionSource() : state_(std::make_shared<TaskState<T>>()) {}
  Task<T> GetTask() const;
  template <class U = T>
  requires(!std::is_void_v<U>) bool SetResult(U value) { return state_->SetValue(std::move(value)); }
  template <class U = T>
  requires std::is_void_v<U>
  bool SetResult() { return state_->SetValue(true); }
  bool SetException(std::exception_ptr e) { return state_->SetError(e); }
  bool SetCanceled() { return state_->SetCancelled(); }
  const std::shared_ptr<TaskState<T>>& State() const { return state_; }

 private:
  std::shared_ptr<TaskState<T>> state_;
};

// An awaitable operation resuming on the main thread. Also a coroutine type: a function returning Task<T>
// may co_await other tasks and co_return its value; it runs at once up to its first wait.
template <class T>
class Task {
 public:
  Task() = default;
  explicit Task(std::shared_ptr<TaskState<T>> s) : state_(std::move(s)) {}

  static Task FromResult(typename TaskState<T>::Value v) requires(!std::is_void_v<T>) {
    auto s = std::make_shared<TaskState<T>>();
    s->SetValue(std::move(v));
    return Task(s);
  }
  static Task Completed() requires std::is_void_v<T> {
    auto s = std::make_shared<TaskState<T>>();
    s->SetValue(true);
    return Task(s);
  }

  bool Valid() const { return state_ != nullptr; }
  bool IsCompleted() const { return state_ && state_->IsCompleted(); }
  bool IsCancelled() const { return state_ && state_->IsCancelled(); }
  bool IsFaulted() const { return state_ && state_->IsFaulted(); }
  auto Result() const {
    if constexpr (std::is_void_v<T>)
      state_->Get();
    else
      return state_->Get();
  }
  void Then(std::function<void(const Task&)> f) const {
    Task self = *this;
    state_->OnCompleted([self, f = std::move(f)] { f(self); });
  }
  const std::shared_ptr<TaskState<T>>& State() const { return state_; }

  // co_await support.
  bool await_ready() const { return IsCompleted(); }
  void await_suspend(std::coroutine_handle<> h) const {
    auto entry = SuspendedTasks::Add(h);
    state_->OnCompleted([entry] {
      if (SuspendedTasks::Take(entry)) entry->handle.resume();
    });
  }
  auto await_resume() const { return Result(); }

  struct PromiseBase {
    std::shared_ptr<TaskState<T>> state = std::make_shared<TaskState<T>>();
    Task get_return_object() { return Task(state); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    std::suspend_never final_suspend() noexcept { return {}; }
    void unhandled_exception() { state->SetError(std::current_exception()); }
  };
  struct ValuePromise : PromiseBase {
    template <class U>
    void return_value(U&& v) {
      this->state->SetValue(std::forward<U>(v));
    }
  };
  struct VoidPromise : PromiseBase {
    void return_void() { this->state->SetValue(true); }
  };
  using promise_type = std::conditional_t<std::is_void_v<T>, VoidPromise, ValuePromise>;

 private:
  std::shared_ptr<TaskState<T>> state_;
};

template <class T>
Task<T> TaskCompletionSource<T>::GetTask() const {
  return Task<T>(state_);
}

}  // namespace gm
