#pragma once
#include "platform/core/Component.h"
#include "platform/math/Bounds.h"

namespace gm {

class PhysicsWorld;
class Rigidbody;

// Base of the shapes that ray casts and bodies use. Triggers are ignored by ray casts and the simulation.
// While enabled on an active object the collider is part of the engine's physics world: it moves with the
// nearest Rigidbody above it (on its object or a parent) when that body is dynamic, and otherwise follows
// its own transform.
class Collider : public Component {
 public:
  bool isTrigger() const { return trigger_; }
  void SetTrigger(bool trigger) {
    trigger_ = trigger;
    MarkShapeChanged();
  }
  // The world-space box around the shape.
  virtual Bounds worldBounds() const = 0;
  // Bumped whenever the shape changes, so the physics world rebuilds only what changed.
  uint64_t shapeVersion() const { return version_; }
  // The nearest enabled body on this object or a parent, or null.
  Rigidbody* attachedRigidbody() const;

 protected:
  void MarkShapeChanged() { ++version_; }
  // Subclasses that override these call them too, or the collider leaves the physics world.
  void OnEnable() override;
  void OnDisable() override;
  // The world box around a local box [lo, hi] of this object.
  Bounds LocalBoxToWorld(const Vector3& lo, const Vector3& hi) const;

 private:
  friend class PhysicsWorld;
  bool trigger_ = false;
  uint64_t version_ = 1;
  PhysicsWorld* world_ = nullptr;  // the world it is registered with
};

}  // namespace gm
