#pragma once

namespace gm {

// One key of a Curve. Tangents are slopes (value per time unit); an infinite tangent on either side of a
// segment holds the earlier key's value until the next key (a step).
struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

}  // namespace gm
