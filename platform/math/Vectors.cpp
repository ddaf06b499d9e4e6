/*
 * Vector counterparts of the scalar helpers, built on glm. The 2D and 3D overloads of MoveTowards,
 * Normalize and ClampMagnitude share templates, so a change there affects both. Lengths are
 * checked before dividing, which gives zero or degenerate input a defined result. No state is kept
 * here; SmoothDamp reads and updates the caller's velocity, so the same variable has to be passed
 * on each step of one motion.
 */
#include "platform/math/Vectors.h"

#include <algorithm>
#include <cmath>

namespace gm {

Vector2 Vectors::Lerp(const Vector2& a, const Vector2& b, float t) {
  return a + (b - a) * Mathf::Clamp01(t);
}

Vector3 Vectors::Lerp(const Vector3& a, const Vector3& b, float t) {
  return a + (b - a) * Mathf::Clamp01(t);
}

Vector2 Vectors::LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
  return a + (b - a) * t;
}

Vector3 Vectors::LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
  return a + (b - a) * t;
}

namespace {

// Scales the unit direction by the step: from (0,0) to (3,4) by 2 gives (1.2, 1.6). A zero
// distance returns early to avoid dividing by it, and a negative step moves away from target.
template <typename V>
V MoveTowardsImpl(const V& current, const V& target, float maxDistanceDelta) {
  const V delta = target - current;
  const float distance = glm::length(delta);
  if (distance == 0.0f || (maxDistanceDelta >= 0.0f && distance <= maxDistanceDelta)) return target;
  return current + delta / distance * maxDistanceDelta;
}

template <typename V>
V NormalizeImpl(const V& v) {
  const float magnitude = glm::length(v);
  // Negated so that a NaN magnitude also yields the zero vector.
  if (!(magnitude > Vectors::kNormalizeEpsilon)) return V(0.0f);
  return v / magnitude;
}

template <typename V>
V ClampMagnitudeImpl(const V& v, float maxLength) {
  const float sqrMagnitude = glm::dot(v, v);
  // Comparing squares avoids the root for vectors already short enough. It also returns a zero
  // vector before the division, and lets an infinite maxLength leave finite vectors unchanged, as
  // SmoothDamp's default speed needs.
  if (sqrMagnitude <= maxLength * maxLength) return v;
  return v * (maxLength / std::sqrt(sqrMagnitude));
}

}  // namespace

Vector2 Vectors::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
  return MoveTowardsImpl(current, target, maxDistanceDelta);
}

Vector3 Vectors::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
  return MoveTowardsImpl(current, target, maxDistanceDelta);
}

float Vectors::Distance(const Vector2& a, const Vector2& b) {
  return glm::length(b - a);
}

float Vectors::Distance(const Vector3& a, const Vector3& b) {
  return glm::length(b - a);
}

float Vectors::SqrMagnitude(const Vector3& v) {
  return glm::dot(v, v);
}

Vector2 Vectors::Normalize(const Vector2& v) {
  return NormalizeImpl(v);
}

Vector3 Vectors::Normalize(const Vector3& v) {
  return NormalizeImpl(v);
}

Vector2 Vectors::ClampMagnitude(const Vector2& v, float maxLength) {
  return ClampMagnitudeImpl(v, maxLength);
}

Vector3 Vectors::ClampMagnitude(const Vector3& v, float maxLength) {
  return ClampMagnitudeImpl(v, maxLength);
}

// atan2 of |cross| and dot stays accurate for nearly parallel vectors, where acos of the dot does not.
float Vectors::Angle(const Vector2& from, const Vector2& to) {
  return std::fabs(SignedAngle(from, to));
}

float Vectors::Angle(const Vector3& from, const Vector3& to) {
  // Both atan2 arguments carry the same factor, the product of the two lengths, so the inputs need
  // not be normalised.
  return std::atan2(glm::length(glm::cross(from, to)), glm::dot(from, to)) * Mathf::Rad2Deg;
}

float Vectors::SignedAngle(const Vector2& from, const Vector2& to) {
  // The z component of the 3D cross product; its sign gives the turning direction, so (1,0) to
  // (0,1) is +90.
  const float cross = from.x * to.y - from.y * to.x;
  return std::atan2(cross, glm::dot(from, to)) * Mathf::Rad2Deg;
}

float Vectors::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
  const Vector3 cross = glm::cross(from, to);
  const float angle = std::atan2(glm::length(cross), glm::dot(from, to)) * Mathf::Rad2Deg;
  // The angle above is unsigned, and axis only decides its sign, so its length does not matter. A
  // zero dot product keeps it positive.
  return glm::dot(axis, cross) < 0.0f ? -angle : angle;
}

Vector3 Vectors::Project(const Vector3& v, const Vector3& onNormal) {
  const float sqrMagnitude = glm::dot(onNormal, onNormal);
  if (sqrMagnitude < 1e-12f) return Zero();
  // Dividing by the squared length means onNormal need not be unit: (3,4,0) onto (2,0,0) gives 6 /
  // 4 * (2,0,0) = (3,0,0).
  return onNormal * (glm::dot(v, onNormal) / sqrMagnitude);
}

// With a near-zero normal Project returns zero, so v comes back unchanged.
Vector3 Vectors::ProjectOnPlane(const Vector3& v, const Vector3& planeNormal) {
  return v - Project(v, planeNormal);
}

// Flips the part along normal: (1,-1,0) off (0,1,0) becomes (1,1,0). Negating normal gives the
// same result.
Vector3 Vectors::Reflect(const Vector3& direction, const Vector3& normal) {
  return direction - 2.0f * glm::dot(normal, direction) * normal;
}

Vector2 Vectors::Reflect(const Vector2& direction, const Vector2& normal) {
  return direction - 2.0f * glm::dot(normal, direction) * normal;
}

Vector3 Vectors::Scale(const Vector3& a, const Vector3& b) {
  return a * b;
}

Vector3 Vectors::SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                            float smoothTime, float deltaTime, float maxSpeed) {
  // A zero, negative or NaN time step leaves both position and velocity as they were.
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  // The speed limit applies to the whole vector, not per axis.
  const Vector3 change = ClampMagnitude(current - target, maxSpeed * smoothTime);
  // Equals target unless the speed limit shortened change; then it is a nearer point on the line
  // to target.
  const Vector3 goal = current - change;
  const Vector3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  Vector3 output = goal + (change + temp) * decay;
  // A positive dot product means output lies beyond target in the direction of travel. The test
  // uses the real target, not the shortened goal, and clearing velocity stops the next step from
  // carrying on past it.
  if (glm::dot(target - current, output - target) > 0.0f) {
    output = target;
    velocity = Zero();
  }
  return output;
}

}  // namespace gm
