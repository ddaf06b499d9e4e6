#pragma once
#include "platform/math/MathTypes.h"
#include "platform/math/Mathf.h"

namespace gm {

// Vector helpers with the engine's conventions (clamped Lerp, angles in degrees, safe normalisation).
// Left-handed axes: Right = +x, Up = +y, Forward = +z.
class Vectors {
 public:
  static Vector3 Zero() { return {0, 0, 0}; }
  static Vector3 One() { return {1, 1, 1}; }
  static Vector3 Right() { return {1, 0, 0}; }
  static Vector3 Left() { return {-1, 0, 0}; }
  static Vector3 Up() { return {0, 1, 0}; }
  static Vector3 Down() { return {0, -1, 0}; }
  static Vector3 Forward() { return {0, 0, 1}; }
  static Vector3 Back() { return {0, 0, -1}; }

  // Below this magnitude a vector counts as zero for Normalize.
  static constexpr float kNormalizeEpsilon = 1e-5f;

  static Vector2 Lerp(const Vector2& a, const Vector2& b, float t);  // t clamped
  static Vector3 Lerp(const Vector3& a, const Vector3& b, float t);  // t clamped
  static Vector2 LerpUnclamped(const Vector2& a, const Vector2& b, float t);
  static Vector3 LerpUnclamped(const Vector3& a, const Vector3& b, float t);

  // Moves by at most maxDistanceDelta along the straight line and never past target.
  static Vector2 MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta);
  static Vector3 MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta);

  static float Distance(const Vector2& a, const Vector2& b);
  static float Distance(const Vector3& a, const Vector3& b);
  static float SqrMagnitude(const Vector3& v);

  // Unit vector, or the zero vector when the magnitude is below kNormalizeEpsilon.
  static Vector2 Normalize(const Vector2& v);
  static Vector3 Normalize(const Vector3& v);

  static Vector2 ClampMagnitude(const Vector2& v, float maxLength);
  static Vector3 ClampMagnitude(const Vector3& v, float maxLength);

  // Unsigned angle in degrees, 0..180; 0 if either vector is zero.
  static float Angle(const Vector2& from, const Vector2& to);
  static float Angle(const Vector3& from, const Vector3& to);
  // Signed angle in degrees (-180..180]: positive when turning from -> to is a positive rotation about
  // +z (2D) or about axis (3D), e.g. forward -> right about up is +90.
  static float SignedAngle(const Vector2& from, const Vector2& to);
  static float SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis);

  static Vector3 Project(const Vector3& v, const Vector3& onNormal);  // zero if onNormal is zero
  static Vector3 ProjectOnPlane(const Vector3& v, const Vector3& planeNormal);
  static Vector3 Reflect(const Vector3& direction, const Vector3& normal);  // normal must be unit
  static Vector2 Reflect(const Vector2& direction, const Vector2& normal);
  static Vector3 Scale(const Vector3& a, const Vector3& b);  // component-wise product

  // Critically damped spring; the speed limit applies to the whole vector. Never overshoots the target.
  static Vector3 SmoothDamp(const Vector3& current, const Vector3& target, Vector3& velocity,
                            float smoothTime, float deltaTime, float maxSpeed = Mathf::Infinity);
};

}  // namespace gm
