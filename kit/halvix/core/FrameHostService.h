#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "kit/halvix/core/CoreService.h"
#include "kit/halvix/core/HostComponent.h"
#include "kit/halvix/core/HostEvents.h"
#include "kit/halvix/core/IFrameHostService.h"
#include "platform/core/Ref.h"

namespace Halvix::Utility {

// The frame host: on Initialize it creates a scene object "FrameHostService" that survives scene loads and
// carries the HostComponent; Deinitialize stops its routines and destroys it. Routine and delay calls do
// nothing while the object does not exist.
class FrameHostService : public CoreService, public IFrameHostService {
 public:
  static constexpr const char* ObjectName = "FrameHostService";

  // Runs the work queued for the main thread so far.
  FrameHostService();
  ~FrameHostService() override;

  gm::Event<>& FrameEvent() override { return events_->FrameEvent; }
  gm::Event<>& LateFrameEvent() override { return events_->LateFrameEvent; }
  gm::Event<bool>& ApplicationPauseEvent() override { return events_->ApplicationPauseEvent; }
  gm::Event<bool>& ApplicationFocusEvent() override { return events_->ApplicationFocusEvent; }
  gm::Event<>& ApplicationQuitEvent() override { return events_->ApplicationQuitEvent; }
  gm::Event<>& DisableEvent() override { return events_->DisableEvent; }

  using IFrameHostService::CancelInvokeAfter;
  using IFrameHostService::InvokeAfter;
  using IFrameHostService::InvokeAfterRealtime;
  gm::RoutineHandle StartRoutine(gm::Routine routine) override;
  gm::RoutineHandle StartRoutine(gm::Routine routine, RoutineCallback callback) override;
  void StopRoutine(const gm::RoutineHandle& routine) override;
  void InvokeAfter(const CallbackKey& key, Callback callback, float seconds) override;
  void InvokeAfterRealtime(const CallbackKey& key, Callback callback, float seconds) override;
  void CancelInvokeAfter(const CallbackKey& key) override;

  HostComponent* Behaviour() const { return behaviour_.Get(); }
  size_t PendingDelays(const CallbackKey& key) const;

 protected:
  bool OnInitialize() override;
  void OnDeinitialize() override;

 private:
  struct Delay {
    uint64_t serial;
    gm::RoutineHandle wait;
  };
  void Schedule(const CallbackKey& key, Callback callback, float seconds, bool realtime);
  void RemoveDelay(const CallbackKey& key, uint64_t serial);
  void DestroyHost();
  static gm::Routine Wrap(std::weak_ptr<FrameHostService*> self, gm::RoutineHandle inner,
                          RoutineCallback callback);
  static gm::Routine Wait(double seconds, bool realtime);

  std::shared_ptr<HostEvents> events_ = std::make_shared<HostEvents>();
  gm::Ref<HostComponent> behaviour_;
  std::map<uint64_t, gm::RoutineHandle> callbackRoutinesMap_;  // routine id -> its wrapper
  std::map<CallbackKey, std::vector<Delay>> invokeAfterCallbackMap_;
  uint64_t nextSerial_ = 1;
  std::shared_ptr<FrameHostService*> self_;  // routines see through it whether the service still exists
};

}  // namespace Halvix::Utility
