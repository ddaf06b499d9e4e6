#pragma once
#include <cmath>

#include "platform/math/Ray.h"
#include "platform/math/Vectors.h"

namespace gm {

// Points p with dot(normal, p) + distance == 0; normal is unit length.
struct Plane {
  Vector3 normal{0.0f, 1.0f, 0.0f};
  float distance = 0.0f;

  Plane() = default;
  Plane(const Vector3& normal_, float distance_) : normal(Vectors::Normalize(normal_)), distance(distance_) {}
  Plane(const Vector3& normal_, const Vector3& point)
      : normal(Vectors::Normalize(normal_)), distance(-glm::dot(normal, point)) {}

  // Signed: positive on the side the normal points to.
  float GetDistanceToPoint(const Vector3& point) const { return glm::dot(normal, point) + distance; }
  bool GetSide(const Vector3& point) const { return GetDistanceToPoint(point) > 0.0f; }
  Vector3 ClosestPointOnPlane(const Vector3& point) const {
    return point - normal * GetDistanceToPoint(point);
  }

  // True if the ray meets the plane ahead of its origin; enter is the distance along the ray (negative when
  // the plane is behind, 0 when the ray runs parallel to it).
  bool Raycast(const Ray& ray, float& enter) const {
    const float along = glm::dot(ray.direction, normal);
    if (std::fabs(along) < 1e-6f) {
      enter = 0.0f;
      return false;
    }
    enter = -GetDistanceToPoint(ray.origin) / along;
    return enter > 0.0f;
  }
};

}  // namespace gm
