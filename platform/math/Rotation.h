#pragma once
#include "platform/math/MathTypes.h"

namespace gm {

// Quaternion helpers. Angles are degrees. Euler angles apply z first, then x, then y (q = qy * qx * qz),
// so with the left-handed axes Euler(0, 90, 0) turns forward (+z) to right (+x) and Euler(90, 0, 0) turns
// forward to down. Rotate a vector with q * v.
class Rotation {
 public:
  static Quaternion Identity() { return Quaternion(1, 0, 0, 0); }

  static Quaternion Euler(float x, float y, float z);
  static Quaternion Euler(const Vector3& degrees);
  // Angles in [0, 360) such that Euler(ToEuler(q)) is q (up to sign). At x = +-90 only y - z or y + z is
  // defined; z is then reported as 0.
  static Vector3 ToEuler(const Quaternion& q);

  // Rotation by degrees about axis (normalised here); identity for a zero axis.
  static Quaternion AngleAxis(float degrees, const Vector3& axis);
  // The rotation taking +z to forward with +y as close to up as possible. Identity for a zero forward;
  // when forward is parallel to up, the shortest turn from +z to forward.
  static Quaternion LookRotation(const Vector3& forward, const Vector3& up = Vector3(0, 1, 0));
  // The shortest rotation taking direction from to direction to.
  static Quaternion FromToRotation(const Vector3& from, const Vector3& to);

  // Spherical interpolation along the short path (t clamped).
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Normalised linear blend along the short path (t clamped); always unit length.
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
  static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
  // Turns from towards to by at most maxDegrees, never past it.
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees);

  // Smallest angle in degrees (0..180) between the orientations a and b.
  static float Angle(const Quaternion& a, const Quaternion& b);
  static float Dot(const Quaternion& a, const Quaternion& b);
  static Quaternion Inverse(const Quaternion& q);
  // Unit quaternion; identity for a (near) zero one.
  static Quaternion Normalize(const Quaternion& q);
  static Vector3 Rotate(const Quaternion& q, const Vector3& v) { return q * v; }
};

}  // namespace gm
