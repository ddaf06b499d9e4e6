#pragma once
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace gm {

class SceneObject;
class Transform;
class Engine;

// A behaviour attached to a scene object. The engine calls, in this order: OnCreate (once, when the object
// is first active), OnEnable, OnStart (once, before the first update), OnUpdate and OnLateUpdate every frame
// while active and enabled, OnDisable, OnDestroy. Application pause, focus and quit reach every component.
class Component : public Object {
 public:
  ~Component() override;

  SceneObject& sceneObject() const { return *object_; }
  Transform& transform() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Routines belong to this component: they stop when it is destroyed or its object is deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopAllRoutines();

  const std::string& Name() const override;
  void SetName(std::string name) override;

 protected:
  Component() = default;

  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnStart() {}
  // The defaults note that they ran, so the engine stops calling them for this component (an override
  // need not and should not call them).
  virtual void OnUpdate() { noUpdate_ = true; }
  virtual void OnLateUpdate() { noLateUpdate_ = true; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}

 private:
  friend class SceneObject;
  friend class Engine;

  void Attach(SceneObject* object);
  // Drives the lifecycle when the object's effective activity or the enabled flag changes.
  void Activate();
  void Deactivate(bool stopRoutines);
  void RunDestroy();

  SceneObject* object_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool enableCalled_ = false;
  bool started_ = false;
  bool destroyed_ = false;
  bool pendingDestroy_ = false;
  bool noUpdate_ = false, noLateUpdate_ = false;
  // Indices in the engine's lists (all, not yet started, updated, late-updated); -1 when not in one.
  size_t slots_[4] = {static_cast<size_t>(-1), static_cast<size_t>(-1), static_cast<size_t>(-1),
                      static_cast<size_t>(-1)};
};

}  // namespace gm

// The scene object and transform complete this header (they include each other at their ends).
#include "platform/core/SceneObject.h"
