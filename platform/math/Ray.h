#pragma once
#include "platform/math/Vectors.h"

namespace gm {

// A half line. The direction is normalised on construction (a zero direction stays zero).
struct Ray {
  Vector3 origin{0.0f};
  Vector3 direction{0.0f, 0.0f, 1.0f};

  Ray() = default;
  Ray(const Vector3& origin_, const Vector3& direction_)
      : origin(origin_), direction(Vectors::Normalize(direction_)) {}

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace gm
