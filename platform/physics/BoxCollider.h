/*
 * Holds a box's local centre and full edge lengths. Either setter bumps the shape version, so the
 * next physics sync rebuilds the shape.
 */
#pragma once
#include "platform/physics/Collider.h"

namespace gm {

class BoxCollider : public Collider {
 public:
  Vector3 center() const { return center_; }
  void SetCenter(const Vector3& c) {
    center_ = c;
    MarkShapeChanged();
  }
  Vector3 size() const { return size_; }
  void SetSize(const Vector3& s) {
    size_ = s;
    MarkShapeChanged();
  }
  Bounds worldBounds() const override;

 private:
  Vector3 center_{0, 0, 0};
  Vector3 size_{1, 1, 1};
};

}  // namespace gm
