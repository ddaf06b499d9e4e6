/*
 * Keeps a component's lifecycle hooks paired and in order. Activate and Deactivate compare the
 * wanted state with flags of what has already run, so repeated calls do not repeat a hook, and
 * RunDestroy ends the sequence for good. Routines are started and stopped under the component's
 * Life() as their owner.
 */
#include "platform/core/Component.h"

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace gm {

Component::~Component() = default;

Transform& Component::transform() const {
  return object_->transform();
}

void Component::SetName(std::string name) {
  object_->SetName(std::move(name));
}

const std::string& Component::Name() const {
  return object_ ? object_->Name() : Object::Name();
}

void Component::Attach(SceneObject* object) {
  object_ = object;
}

bool Component::isActiveAndEnabled() const {
  // Follows the hooks and not the enabled flag: already true inside OnEnable, already false inside
  // OnDisable.
  return enableCalled_ && !destroyed_;
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled || destroyed_) return;
  enabled_ = enabled;
  // On an inactive object only the flag changes; Activate reads it once the object becomes active.
  if (!object_->activeInHierarchy()) return;
  // Disabling passes false, so running routines go on; deactivating with true stops them.
  if (enabled)
    Activate();
  else
    Deactivate(false);
}

void Component::Activate() {
  if (destroyed_) return;
  if (!created_) {
    created_ = true;
    OnCreate();
    // OnCreate may have destroyed this component, and OnEnable must not follow then.
    if (destroyed_) return;
  }
  if (enabled_ && !enableCalled_) {
    enableCalled_ = true;
    OnEnable();
  }
}

void Component::Deactivate(bool stopRoutines) {
  if (enableCalled_) {
    enableCalled_ = false;
    OnDisable();
  }
  if (stopRoutines) StopAllRoutines();
}

void Component::RunDestroy() {
  if (destroyed_) return;
  // Comes before destroyed_ is set, so OnDisable still runs on a live component. OnDestroy follows
  // only if OnCreate ran.
  Deactivate(true);
  destroyed_ = true;
  if (created_) OnDestroy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  Engine* e = Engine::Current();
  if (!e || destroyed_ || !object_->activeInHierarchy()) {
    // Starting on an inactive object does nothing, as the routine would never be resumed.
    Console::Warning("routine not started: '" + Name() + "' is inactive or destroyed");
    return {};
  }
  return e->Routines().Start(std::move(routine), Life());
}

void Component::StopRoutine(const RoutineHandle& handle) {
  if (Engine* e = Engine::Current()) e->Routines().Stop(handle);
}

void Component::StopAllRoutines() {
  if (Engine* e = Engine::Current()) e->Routines().StopOwnedBy(Life().get());
}

}  // namespace gm
