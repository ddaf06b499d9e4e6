/*
 * Runs routines and delayed callbacks on a scene object that it creates and later destroys. A
 * delay is a waiting routine plus a second, wrapping routine that calls back once the first has
 * ended by itself; two maps track the wrappers and the pending delays so that both can be
 * cancelled. The maps and the host reference have no lock, so calls must not overlap between
 * threads. Routines reach the service through a weak pointer, since they may resume after it is
 * gone.
 */
#include "kit/halvix/core/FrameHostService.h"

#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ThreadUtility.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/scene/SceneManager.h"

namespace Halvix::Utility {

FrameHostService::FrameHostService() : self_(std::make_shared<FrameHostService*>(this)) {
  // On another thread the queue is left alone, as its callbacks are meant for the main thread.
  if (ThreadUtility::IsMainThread()) ThreadUtility::InvokeAwaitingCallbacks();
}

FrameHostService::~FrameHostService() {
  // Expires the weak pointers held by routines first, so nothing that resumes during teardown
  // touches the maps.
  self_.reset();
  DestroyHost();
}

bool FrameHostService::OnInitialize() {
  if (!gm::Engine::Current()) {
    Log::Error("FrameHostService needs a running engine to host its frame component.");
    return false;
  }
  gm::SceneObject* object = gm::SceneObject::Create(ObjectName);
  // The component shares the service's own events object, so subscriptions made before
  // initialization, or before the host was recreated, still fire.
  behaviour_ = object->AddComponent<HostComponent>(events_);
  gm::SceneManager::KeepAcrossLoads(object);
  return true;
}

void FrameHostService::OnDeinitialize() {
  DestroyHost();
}

// Runs from both OnDeinitialize and the destructor; the second call finds no host and returns
// early. The reference is reset before the routines are stopped, so a call that comes back into
// the service meanwhile finds no host and does nothing.
void FrameHostService::DestroyHost() {
  invokeAfterCallbackMap_.clear();
  callbackRoutinesMap_.clear();
  HostComponent* host = behaviour_.Get();
  behaviour_.Reset();
  if (!host) return;
  host->StopAllRoutines();
  // Deferred: this may run inside the host's own frame step. Disabled now so no further frame reaches it.
  host->SetEnabled(false);
  gm::SceneObject::Destroy(&host->sceneObject());
}

gm::RoutineHandle FrameHostService::StartRoutine(gm::Routine routine) {
  HostComponent* host = behaviour_.Get();
  if (!host) return {};
  return host->StartRoutine(std::move(routine));
}

gm::Routine FrameHostService::Wrap(std::weak_ptr<FrameHostService*> self, gm::RoutineHandle inner,
                                   RoutineCallback callback) {
  // Polled by frame rather than with WaitUntil: GCC 12 frees a WaitUntil condition that owns heap captures
  // twice when the routine ends.
  while (inner.IsRunning()) co_await gm::NextFrame{};
  // A routine that was stopped, rather than finished, gets no callback.
  if (inner.State()->stopped) co_return;
  // The entry goes before the callback runs, so the callback can start or stop routines without
  // meeting its own finished wrapper in the map.
  if (auto s = self.lock()) (*s)->callbackRoutinesMap_.erase(inner.State()->id);
  if (callback) callback(inner);
}

gm::RoutineHandle FrameHostService::StartRoutine(gm::Routine routine, RoutineCallback callback) {
  HostComponent* host = behaviour_.Get();
  if (!host) return {};
  gm::RoutineHandle inner = host->StartRoutine(std::move(routine));
  if (!inner) return {};
  gm::RoutineHandle wrapper = host->StartRoutine(Wrap(self_, inner, std::move(callback)));
  // If the inner routine has already ended, the wrapper may end at once too; storing it then would
  // leave an entry that nothing erases.
  if (wrapper.IsRunning()) callbackRoutinesMap_[inner.State()->id] = wrapper;
  return inner;
}

void FrameHostService::StopRoutine(const gm::RoutineHandle& routine) {
  HostComponent* host = behaviour_.Get();
  if (!host || !routine) return;
  auto it = callbackRoutinesMap_.find(routine.State()->id);
  if (it != callbackRoutinesMap_.end()) {
    // The wrapper is stopped along with its routine, otherwise it would go on polling until it
    // noticed the stop.
    host->StopRoutine(it->second);
    callbackRoutinesMap_.erase(it);
  }
  host->StopRoutine(routine);
}

gm::Routine FrameHostService::Wait(double seconds, bool realtime) {
  auto step = [realtime] {
    const auto& t = gm::Time::Current();
    return realtime ? t.unscaledDeltaTime : t.deltaTime;
  };
  // Zero, negative or not a number: the next frame.
  if (!(seconds > 0)) {
    co_await gm::NextFrame{};
    co_return;
  }
  // The frame of the call counts, as in the accumulation of frame steps until they reach the delay.
  const double reach = seconds * (1.0 - 1e-9);
  double elapsed = step();
  co_await gm::NextFrame{};
  // With steps of 0.1 and a delay of 0.25, elapsed is 0.1 in the frame of the call, then 0.2, then
  // 0.3, and the routine ends on the third frame after the call.
  while (elapsed < reach) {
    elapsed += step();
    co_await gm::NextFrame{};
  }
}

void FrameHostService::Schedule(const CallbackKey& key, Callback callback, float seconds, bool realtime) {
  if (!callback || !behaviour_) return;
  // One key can have several delays pending, so the serial tells RemoveDelay which of them has
  // fired.
  const uint64_t serial = nextSerial_++;
  std::weak_ptr<FrameHostService*> self = self_;
  gm::RoutineHandle wait = StartRoutine(
      Wait(seconds, realtime), [self, key, serial, callback = std::move(callback)](const gm::RoutineHandle&) {
        // Removed before the callback runs, so the callback can schedule the same key again and
        // PendingDelays no longer counts this one.
        if (auto s = self.lock()) (*s)->RemoveDelay(key, serial);
        callback();
      });
  // Wait suspends for at least one frame even with a zero delay, so the callback cannot fire
  // before its delay is recorded here.
  if (wait) invokeAfterCallbackMap_[key].push_back(Delay{serial, wait});
}

void FrameHostService::RemoveDelay(const CallbackKey& key, uint64_t serial) {
  auto it = invokeAfterCallbackMap_.find(key);
  if (it == invokeAfterCallbackMap_.end()) return;
  std::erase_if(it->second, [serial](const Delay& d) { return d.serial == serial; });
  if (it->second.empty()) invokeAfterCallbackMap_.erase(it);
}

void FrameHostService::InvokeAfter(const CallbackKey& key, Callback callback, float seconds) {
  Schedule(key, std::move(callback), seconds, false);
}

void FrameHostService::InvokeAfterRealtime(const CallbackKey& key, Callback callback, float seconds) {
  Schedule(key, std::move(callback), seconds, true);
}

void FrameHostService::CancelInvokeAfter(const CallbackKey& key) {
  auto it = invokeAfterCallbackMap_.find(key);
  if (it == invokeAfterCallbackMap_.end() || it->second.empty()) {
    Log::Warning("Could not find delegate. Impossible to cancel invokation.");
    return;
  }
  // The delay scheduled last is cancelled first, and others under the same key keep running. The
  // handle is copied because pop_back destroys the stored one.
  gm::RoutineHandle wait = it->second.back().wait;
  it->second.pop_back();
  if (it->second.empty()) invokeAfterCallbackMap_.erase(it);
  StopRoutine(wait);
}

size_t FrameHostService::PendingDelays(const CallbackKey& key) const {
  auto it = invokeAfterCallbackMap_.find(key);
  return it == invokeAfterCallbackMap_.end() ? 0 : it->second.size();
}

}  // namespace Halvix::Utility
