#pragma once
#include "platform/core/Component.h"
#include "platform/math/Bounds.h"

namespace gm {

// Base of the shapes that ray casts and bodies use. Triggers are ignored by ray casts.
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

 protected:
  void MarkShapeChanged() { ++version_; }
  // The world box around a local box [lo, hi] of this object.
  Bounds LocalBoxToWorld(const Vector3& lo, const Vector3& hi) const;

 private:
  bool trigger_ = false;
  uint64_t version_ = 1;
};

}  // namespace gm
