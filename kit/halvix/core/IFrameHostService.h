#pragma once
#include <functional>
#include <type_traits>

#include "kit/halvix/core/CallbackKey.h"
#include "platform/core/Event.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace Halvix::Utility {

// The kit's per-frame host: frame and application events, routines that wait across frames, and calls
// after a delay. Obtained with Core::GetService<IFrameHostService>(). Main thread only.
class IFrameHostService {
 public:
  using Callback = std::function<void()>;
  using RoutineCallback = std::function<void(const gm::RoutineHandle&)>;

  virtual ~IFrameHostService() = default;

  // Live for the service's whole life, whether or not its host object exists yet.
  virtual gm::Event<>& FrameEvent() = 0;
  virtual gm::Event<>& LateFrameEvent() = 0;
  virtual gm::Event<bool>& ApplicationPauseEvent() = 0;
  virtual gm::Event<bool>& ApplicationFocusEvent() = 0;
  virtual gm::Event<>& ApplicationQuitEvent() = 0;
  virtual gm::Event<>& DisableEvent() = 0;

  // An empty handle when the host object is gone.
  virtual gm::RoutineHandle StartRoutine(gm::Routine routine) = 0;
  // callback(handle) runs once when the routine has finished (not when it is stopped). Returns the
  // routine's own handle, which StopRoutine accepts.
  virtual gm::RoutineHandle StartRoutine(gm::Routine routine, RoutineCallback callback) = 0;
  virtual void StopRoutine(const gm::RoutineHandle& routine) = 0;

  // Calls callback once after seconds of game time (stops while paused or at time scale 0), never in the
  // frame of the call; zero or less means the next frame. Every wait stays cancellable: CancelInvokeAfter
  // takes back the latest pending wait of the key, and again the one before.
  virtual void InvokeAfter(const CallbackKey& key, Callback callback, float seconds) = 0;
  // The same in unscaled real time.
  virtual void InvokeAfterRealtime(const CallbackKey& key, Callback callback, float seconds) = 0;
  virtual void CancelInvokeAfter(const CallbackKey& key) = 0;

  // Keyed by (target, method); a destroyed engine-object target is not called.
  template <class C>
  void InvokeAfter(C* target, void (C::*method)(), float seconds) {
    InvokeAfter(CallbackKey::Of(target, method), Bind(target, method), seconds);
  }
  template <class C>
  void InvokeAfterRealtime(C* target, void (C::*method)(), float seconds) {
    InvokeAfterRealtime(CallbackKey::Of(target, method), Bind(target, method), seconds);
  }
  template <class C>
  void CancelInvokeAfter(C* target, void (C::*method)()) {
    CancelInvokeAfter(CallbackKey::Of(target, method));
  }
  void InvokeAfter(void (*function)(), float seconds) {
    InvokeAfter(CallbackKey::Of(function), function, seconds);
  }
  void CancelInvokeAfter(void (*function)()) { CancelInvokeAfter(CallbackKey::Of(function)); }
  // A callable without identity: the returned key cancels it.
  CallbackKey InvokeAfter(Callback callback, float seconds) {
    CallbackKey key = CallbackKey::Unique();
    InvokeAfter(key, std::move(callback), seconds);
    return key;
  }
  CallbackKey InvokeAfterRealtime(Callback callback, float seconds) {
    CallbackKey key = CallbackKey::Unique();
    InvokeAfterRealtime(key, std::move(callback), seconds);
    return key;
  }

 private:
  template <class C>
  static Callback Bind(C* target, void (C::*method)()) {
    if constexpr (std::is_base_of_v<gm::Object, C>) {
      std::weak_ptr<gm::LifeToken> life = static_cast<const gm::Object*>(target)->Life();
      return [target, method, life] {
        auto l = life.lock();
        if (l && l->alive.load()) (target->*method)();
      };
    } else {
      return [target, method] { (target->*method)(); };
    }
  }
};

}  // namespace Halvix::Utility
