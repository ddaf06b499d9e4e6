/*
 * Stores centre and half size but does most of its work on the corners. Growing the box computes
 * new corners and converts them back through SetMinMax, while the queries derive the corners
 * afresh from the stored pair.
 */
#include "platform/math/Bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gm {

Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max) {
  Bounds bounds;
  bounds.SetMinMax(min, max);
  return bounds;
}

// Corners 2 and 6 on an axis give half size 2 and centre 4. A min above max yields a negative half
// size, and Contains is then false for every point.
void Bounds::SetMinMax(const Vector3& min, const Vector3& max) {
  extents_ = (max - min) * 0.5f;
  center_ = min + extents_;
}

void Bounds::Encapsulate(const Vector3& point) {
  SetMinMax(glm::min(min(), point), glm::max(max(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
  SetMinMax(glm::min(min(), other.min()), glm::max(max(), other.max()));
}

// Half the amount goes to each side: size 4 expanded by 2 has its half size go from 2 to 3, so the
// size is 6.
void Bounds::Expand(float amount) {
  extents_ += Vector3(amount * 0.5f);
}

bool Bounds::Contains(const Vector3& point) const {
  const Vector3 lo = min(), hi = max();
  return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y && point.z >= lo.z &&
         point.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& other) const {
  const Vector3 lo = min(), hi = max(), otherLo = other.min(), otherHi = other.max();
  return lo.x <= otherHi.x && hi.x >= otherLo.x && lo.y <= otherHi.y && hi.y >= otherLo.y &&
         lo.z <= otherHi.z && hi.z >= otherLo.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const {
  return glm::clamp(point, min(), max());
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
  const Vector3 lo = min(), hi = max();
  // Starting at 0 rather than minus infinity rejects boxes behind the origin, because their exit
  // is negative.
  float enter = 0.0f;
  float exit = std::numeric_limits<float>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const float o = ray.origin[axis], d = ray.direction[axis];
    if (d == 0.0f) {
      // Parallel to this slab: a miss unless the origin lies between its faces.
      if (o < lo[axis] || o > hi[axis]) return false;
      continue;
    }
    float t0 = (lo[axis] - o) / d;
    float t1 = (hi[axis] - o) / d;
    if (t0 > t1) std::swap(t0, t1);
    // The ray is inside the box only while it is inside all three slabs, so the latest entry and
    // earliest exit count. Slabs crossed at 2..4 and 3..7 leave 3..4; 2..4 and 5..7 leave nothing.
    // Values are multiples of the direction's length.
    enter = std::max(enter, t0);
    exit = std::min(exit, t1);
    if (enter > exit) return false;
  }
  distance = enter;
  return true;
}

}  // namespace gm
