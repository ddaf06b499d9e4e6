#pragma once
#include <memory>

#include "kit/halvix/core/HostEvents.h"
#include "platform/core/Component.h"

namespace Halvix::Utility {

// The frame host's scene component. Each frame, after every component's update, the engine's update step
// raises FrameEvent and then pumps the main-thread queue (see FrameHostPump); after the late updates it
// raises LateFrameEvent. Pause, focus, quit and disable are re-published as they arrive.
class HostComponent : public gm::Component {
 public:
  HostComponent();
  explicit HostComponent(std::shared_ptr<HostEvents> events);

  HostEvents& Events() { return *events_; }
  const std::shared_ptr<HostEvents>& SharedEvents() const { return events_; }

  // The frame step (FrameHostPump): FrameEvent, then the pump.
  void RunFrame();

 protected:
  void OnEnable() override;
  void OnLateUpdate() override;
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;

 private:
  std::shared_ptr<HostEvents> events_;
};

}  // namespace Halvix::Utility
