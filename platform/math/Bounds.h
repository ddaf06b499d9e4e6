#pragma once
#include "platform/math/MathTypes.h"
#include "platform/math/Ray.h"

namespace gm {

// An axis-aligned box given by its centre and half size. Contains and Intersects include the faces.
// Encapsulating grows the box as it is, so start from a box at the first point rather than the default.
class Bounds {
 public:
  Bounds() = default;
  Bounds(const Vector3& center, const Vector3& size) : center_(center), extents_(size * 0.5f) {}
  static Bounds FromMinMax(const Vector3& min, const Vector3& max);

  const Vector3& center() const { return center_; }
  const Vector3& extents() const { return extents_; }
  Vector3 size() const { return extents_ * 2.0f; }
  Vector3 min() const { return center_ - extents_; }
  Vector3 max() const { return center_ + extents_; }
  void setCenter(const Vector3& center) { center_ = center; }
  void setExtents(const Vector3& extents) { extents_ = extents; }
  void setSize(const Vector3& size) { extents_ = size * 0.5f; }
  void SetMinMax(const Vector3& min, const Vector3& max);

  void Encapsulate(const Vector3& point);
  void Encapsulate(const Bounds& other);
  void Expand(float amount);  // grows the size by amount on every axis

  bool Contains(const Vector3& point) const;
  bool Intersects(const Bounds& other) const;
  Vector3 ClosestPoint(const Vector3& point) const;
  // Slab test. On a hit, distance is where the ray enters the box (0 if it starts inside).
  bool IntersectRay(const Ray& ray, float& distance) const;

  friend bool operator==(const Bounds&, const Bounds&) = default;

 private:
  Vector3 center_{0.0f};
  Vector3 extents_{0.0f};
};

}  // namespace gm
