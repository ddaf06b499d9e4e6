#pragma once
#include <cstddef>
#include <vector>

#include "platform/math/Keyframe.h"

namespace gm {

// A keyframe curve: cubic Hermite between keys, held constant before the first and after the last key.
// Keys are kept sorted by time. An empty curve evaluates to 0.
class Curve {
 public:
  Curve() = default;
  explicit Curve(std::vector<Keyframe> keys);  // sorted by time here; tangents kept as given

  // Straight line from (t0, v0) to (t1, v1).
  static Curve Linear(float t0, float v0, float t1, float v1);
  // Flat tangents at both ends: starts and ends at rest.
  static Curve EaseInOut(float t0, float v0, float t1, float v1);
  static Curve Constant(float t0, float t1, float value);

  // O(log n) in the number of keys.
  float Evaluate(float time) const;

  // Inserts a key with smooth tangents and refreshes the tangents of its direct neighbours, so a curve
  // built only by AddKey equals one that had SmoothTangents() applied. Returns the key's index, or -1 (and
  // changes nothing) if a key already sits at that time.
  int AddKey(float time, float value);
  void RemoveKey(size_t index);

  // Inner keys get the slope between their neighbours on both sides; the first and last keys are flat.
  void SmoothTangents();
  // Every segment becomes a straight line.
  void SetLinearTangents();

  const std::vector<Keyframe>& keys() const { return keys_; }
  size_t length() const { return keys_.size(); }

 private:
  void SmoothTangent(size_t index);

  std::vector<Keyframe> keys_;
};

}  // namespace gm
