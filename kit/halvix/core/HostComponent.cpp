/*
 * Turns a scene component's callbacks into events on a HostEvents object and signs up with the
 * frame pump while enabled, which is how RunFrame gets called. The events object is shared, so it
 * can outlive the component.
 */
#include "kit/halvix/core/HostComponent.h"

#include "kit/halvix/core/FrameHostPump.h"
#include "kit/halvix/core/ThreadUtility.h"
#include "platform/core/Engine.h"

namespace Halvix::Utility {

HostComponent::HostComponent() : HostComponent(std::make_shared<HostEvents>()) {}

// A null argument is replaced by a fresh object, so the methods below can raise events without a
// null check.
HostComponent::HostComponent(std::shared_ptr<HostEvents> events)
    : events_(events ? std::move(events) : std::make_shared<HostEvents>()) {}

void HostComponent::RunFrame() {
  events_->FrameEvent.Raise();
  // Runs after the subscribers, so work they queue for the main thread can still run in the same
  // frame.
  ThreadUtility::InvokeAwaitingCallbacks();
}

void HostComponent::OnEnable() {
  if (gm::Engine* engine = gm::Engine::Current()) engine->System<FrameHostPump>().Add(this);
}

void HostComponent::OnLateUpdate() {
  events_->LateFrameEvent.Raise();
}

void HostComponent::OnDisable() {
  if (gm::Engine* engine = gm::Engine::Current())
    if (auto* pump = engine->FindSystem<FrameHostPump>()) pump->Remove(this);
  // Raised after leaving the pump, so subscribers see a host that is no longer listed for frame
  // steps.
  events_->DisableEvent.Raise();
}

void HostComponent::OnApplicationPause(bool paused) {
  events_->ApplicationPauseEvent.Raise(paused);
}

void HostComponent::OnApplicationFocus(bool focused) {
  events_->ApplicationFocusEvent.Raise(focused);
}

void HostComponent::OnApplicationQuit() {
  events_->ApplicationQuitEvent.Raise();
}

}  // namespace Halvix::Utility
