#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/Object.h"

namespace gm {

// What a suspended routine waits for.
enum class WaitKind { None, NextFrame, Seconds, RealSeconds, EndOfFrame, Condition };

struct RoutineState {
  bool done = false;
  bool stopped = false;
  uint64_t id = 0;
};

// A handle to a started routine, for stopping it and asking whether it still runs.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::shared_ptr<RoutineState> s) : state_(std::move(s)) {}
  bool IsRunning() const { return state_ && !state_->done && !state_->stopped; }
  explicit operator bool() const { return state_ != nullptr; }
  const std::shared_ptr<RoutineState>& State() const { return state_; }

 private:
  std::shared_ptr<RoutineState> state_;
};

// Awaitables inside a Routine. GCC 12 destroys temporaries inside a co_await expression twice when they
// own resources (an aggregate awaitable, or a lambda whose captures have destructors), so the awaitables
// have constructors, and a condition that owns captures must be a named lambda: the constructor refuses
// such a temporary at compile time.
template <class F>
concept SafeAwaitCondition =
    std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>;
struct NextFrame {
  NextFrame() {}
};
struct WaitSeconds {
  explicit WaitSeconds(double s) : seconds(s) {}
  double seconds;  // scaled time
};
struct WaitRealSeconds {
  explicit WaitRealSeconds(double s) : seconds(s) {}
  double seconds;  // unscaled real time
};
struct EndOfFrame {
  EndOfFrame() {}
};
struct WaitUntil {
  template <class F>
  requires SafeAwaitCondition<F>
  explicit WaitUntil(F&& c) : condition(std::forward<F>(c)) {}
  std::function<bool()> condition;
};
struct WaitWhile {
  template <class F>
  requires SafeAwaitCondition<F>
  explicit WaitWhile(F&& c) : condition(std::forward<F>(c)) {}
  std::function<bool()> condition;
};

// A coroutine that waits across frames. It starts when handed to StartRoutine, running at once up to its
// first wait; the engine resumes it in the frame's routine step (next frame, seconds, conditions) or at the
// end of the frame. Awaiting another Routine runs it as a child and resumes when it ends.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;
    int64_t frame = 0;
    int phase = 0;
    std::function<bool()> condition;
    std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
    std::shared_ptr<LifeToken> owner;  // the component that runs it; null for engine-owned routines

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct Awaiter {
      bool await_ready() const noexcept { return false; }
      void await_suspend(Handle) const noexcept {}
      void await_resume() const noexcept {}
    };
    Awaiter await_transform(NextFrame);
    Awaiter await_transform(WaitSeconds w);
    Awaiter await_transform(WaitRealSeconds w);
    Awaiter await_transform(EndOfFrame);
    Awaiter await_transform(WaitUntil&& w);
    Awaiter await_transform(WaitWhile&& w);
    Awaiter await_transform(Routine&& child);
    // Anything that reports completion through IsCompleted() (Task<T>) is polled each frame.
    template <class A>
    requires requires(const std::decay_t<A>& a) { a.IsCompleted(); }
    auto await_transform(A&& awaitable) {
      using T = std::decay_t<A>;
      auto shared = std::make_shared<T>(std::forward<A>(awaitable));
      WaitUntilReady([shared] { return shared->IsCompleted(); });
      struct R {
        std::shared_ptr<T> a;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle) const noexcept {}
        auto await_resume() const { return a->Result(); }
      };
      return R{shared};
    }

   private:
    void WaitUntilReady(std::function<bool()> condition);
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Release();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  ~Routine() { Release(); }

  // Hands the coroutine over (to the scheduler).
  Handle Take() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Release() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

}  // namespace gm
