/*
 * Stores keys sorted by time and blends the two around a requested time with a cubic. The
 * constructor sorts and AddKey inserts in place, because Evaluate and AddKey find their position
 * by binary search. Tangents are stored in the keys, so they must be set again after values or
 * times change; Evaluate only reads them.
 */
#include "platform/math/Curve.h"

#include <algorithm>
#include <cmath>

namespace gm {

namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) {
  return a.time < b.time;
}

float Slope(const Keyframe& a, const Keyframe& b) {
  const float dt = b.time - a.time;
  return dt != 0.0f ? (b.value - a.value) / dt : 0.0f;
}

}  // namespace

// The stable sort keeps keys with equal times in their given order; unlike AddKey, nothing is
// rejected here.
Curve::Curve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  std::stable_sort(keys_.begin(), keys_.end(), EarlierKey);
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  Curve curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
  curve.SetLinearTangents();
  return curve;
}

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
  return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

Curve Curve::Constant(float t0, float t1, float value) {
  return Curve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

float Curve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (!(time > keys_.front().time)) return keys_.front().value;  // also NaN
  if (time >= keys_.back().time) return keys_.back().value;

  // First key after time; the segment starts one before it.
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
  // The early returns leave time strictly between the first and last key, so next is neither begin
  // nor end, and dt is above zero.
  const Keyframe& k1 = *next;
  const Keyframe& k0 = *(next - 1);
  const float dt = k1.time - k0.time;
  // Must come before the blend, where an infinite tangent times a zero weight would give NaN.
  if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

  const float s = (time - k0.time) / dt;
  const float s2 = s * s;
  const float s3 = s2 * s;
  // Tangents are slopes per time unit while s runs 0..1, hence the factor dt. With flat tangents,
  // values 0 and 10 and s = 0.25, h01 is 0.15625 and the result 1.5625.
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

int Curve::AddKey(float time, float value) {
  const auto at = std::lower_bound(keys_.begin(), keys_.end(), Keyframe{time, value, 0, 0}, EarlierKey);
  if (at != keys_.end() && at->time == time) return -1;
  const size_t index = static_cast<size_t>(at - keys_.begin());
  keys_.insert(at, Keyframe{time, value, 0, 0});
  // Runs after the insertion, since the neighbours' slopes now span the new key; this overwrites
  // any tangents they had.
  SmoothTangent(index);
  if (index > 0) SmoothTangent(index - 1);
  if (index + 1 < keys_.size()) SmoothTangent(index + 1);
  return static_cast<int>(index);
}

void Curve::RemoveKey(size_t index) {
  if (index < keys_.size()) keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(index));
}

void Curve::SmoothTangent(size_t index) {
  Keyframe& key = keys_[index];
  float tangent = 0.0f;
  if (index > 0 && index + 1 < keys_.size()) tangent = Slope(keys_[index - 1], keys_[index + 1]);
  key.inTangent = tangent;
  key.outTangent = tangent;
}

void Curve::SmoothTangents() {
  for (size_t i = 0; i < keys_.size(); ++i) SmoothTangent(i);
}

// Each segment sets only its own two sides, so an inner key can have a corner: (0,0), (2,4), (3,1)
// gives it in 2 and out -3.
void Curve::SetLinearTangents() {
  if (keys_.empty()) return;
  for (size_t i = 0; i + 1 < keys_.size(); ++i) {
    const float slope = Slope(keys_[i], keys_[i + 1]);
    keys_[i].outTangent = slope;
    keys_[i + 1].inTangent = slope;
  }
  // The outer sides are never evaluated (the curve is held there); mirror them for tidiness.
  keys_.front().inTangent = keys_.size() > 1 ? keys_.front().outTangent : 0.0f;
  keys_.back().outTangent = keys_.size() > 1 ? keys_.back().inTangent : 0.0f;
}

}  // namespace gm
