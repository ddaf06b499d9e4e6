/*
 * Describes a sphere by centre and radius in local space; both setters mark the shape changed,
 * which makes the physics world rebuild it.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace gm {

class SphereCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void SetCenter(const Vector3& c) {
    center_ = c;
    MarkShapeChanged();
  }
  float radius() const { return radius_; }
  void SetRadius(float r) {
    radius_ = r;
    MarkShapeChanged();
  }
  Bounds worldBounds() const override;

 private:
  Vector3 center_{0, 0, 0};
  float radius_ = 0.5f;
};

}  // namespace gm
