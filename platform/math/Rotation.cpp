#include "platform/math/Rotation.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/math/Vectors.h"

namespace gm {

Quaternion Rotation::Euler(float x, float y, float z) {
  const Quaternion qx = AngleAxis(x, Vector3(1, 0, 0));
  const Quaternion qy = AngleAxis(y, Vector3(0, 1, 0));
  const Quaternion qz = AngleAxis(z, Vector3(0, 0, 1));
  return qy * qx * qz;
}

Quaternion Rotation::Euler(const Vector3& degrees) {
  return Euler(degrees.x, degrees.y, degrees.z);
}

namespace {

float WrapDegrees(double degrees) {
  double wrapped = std::fmod(degrees, 360.0);
  if (wrapped < 0.0) wrapped += 360.0;
  const float result = static_cast<float>(wrapped);
  return result >= 360.0f ? 0.0f : result;
}

}  // namespace

Vector3 Rotation::ToEuler(const Quaternion& q) {
  // Entries of R = Ry * Rx * Rz (row, column), computed in double from the unit quaternion:
  //   m12 = -sin x, m02 = sin y cos x, m22 = cos y cos x.
  const Quaternion u = Normalize(q);
  const double w = u.w, x = u.x, y = u.y, z = u.z;
  const double m00 = 1 - 2 * (y * y + z * z);
  const double m01 = 2 * (x * y - w * z);
  const double m02 = 2 * (x * z + w * y);
  const double m12 = 2 * (y * z - w * x);
  const double m20 = 2 * (x * z - w * y);
  const double m21 = 2 * (y * z + w * x);
  const double m22 = 1 - 2 * (x * x + y * y);

  const double cosX = std::sqrt(m02 * m02 + m22 * m22);
  const double ax = std::atan2(-m12, cosX);
  double ay, az;
  if (cosX > 1e-5) {
    ay = std::atan2(m02, m22);
    // z from the first row of Ry(y)^T * R = Rx * Rz, which is (cos z, -sin z, 0) whatever x is. Near
    // x = +-90 y is poorly conditioned; taking z this way keeps the pair consistent with R.
    const double cy = std::cos(ay), sy = std::sin(ay);
    az = std::atan2(sy * m21 - cy * m01, cy * m00 - sy * m20);
  } else {
    // Gimbal lock: y and z turn about the same axis; put it all in y.
    ay = std::atan2(-m20, m00);
    az = 0.0;
  }
  constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
  return Vector3(WrapDegrees(ax * kToDegrees), WrapDegrees(ay * kToDegrees), WrapDegrees(az * kToDegrees));
}

Quaternion Rotation::AngleAxis(float degrees, const Vector3& axis) {
  const Vector3 n = Vectors::Normalize(axis);
  if (n == Vector3(0.0f)) return Identity();
  return glm::angleAxis(degrees * Mathf::Deg2Rad, n);
}

Quaternion Rotation::LookRotation(const Vector3& forward, const Vector3& up) {
  const Vector3 f = Vectors::Normalize(forward);
  if (f == Vector3(0.0f)) return Identity();
  const Vector3 r = Vectors::Normalize(glm::cross(up, f));
  if (r == Vector3(0.0f)) return FromToRotation(Vector3(0, 0, 1), f);
  const Vector3 u = glm::cross(f, r);
  // Columns are the images of +x, +y, +z.
  const glm::mat3 basis(r, u, f);
  return Normalize(glm::quat_cast(basis));
}

Quaternion Rotation::FromToRotation(const Vector3& from, const Vector3& to) {
  const Vector3 a = Vectors::Normalize(from);
  const Vector3 b = Vectors::Normalize(to);
  if (a == Vector3(0.0f) || b == Vector3(0.0f)) return Identity();
  const float d = glm::dot(a, b);
  if (d < -1.0f + 1e-6f) {
    // Opposite: half a turn about any axis perpendicular to from.
    Vector3 axis = glm::cross(a, Vector3(1, 0, 0));
    if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(a, Vector3(0, 1, 0));
    axis = glm::normalize(axis);
    return Quaternion(0, axis.x, axis.y, axis.z);
  }
  // Half-way quaternion: (1 + cos, sin * axis) normalised is the rotation by the full angle.
  const Vector3 c = glm::cross(a, b);
  return Normalize(Quaternion(1.0f + d, c.x, c.y, c.z));
}

Quaternion Rotation::Slerp(const Quaternion& a, const Quaternion& b, float t) {
  return SlerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Rotation::SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  Quaternion target = b;
  float cosTheta = Dot(a, b);
  if (cosTheta < 0.0f) {
    target = -b;
    cosTheta = -cosTheta;
  }
  if (cosTheta > 0.9995f) return LerpUnclamped(a, target, t);  // sin(theta) too small to divide by
  const float theta = std::acos(std::min(cosTheta, 1.0f));
  const float sinTheta = std::sin(theta);
  const float wa = std::sin((1.0f - t) * theta) / sinTheta;
  const float wb = std::sin(t * theta) / sinTheta;
  return Normalize(a * wa + target * wb);
}

Quaternion Rotation::Lerp(const Quaternion& a, const Quaternion& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Quaternion Rotation::LerpUnclamped(const Quaternion& a, const Quaternion& b, float t) {
  const Quaternion target = Dot(a, b) < 0.0f ? -b : b;
  return Normalize(a * (1.0f - t) + target * t);
}

Quaternion Rotation::RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
  const float angle = Angle(from, to);
  if (angle == 0.0f || maxDegrees >= angle) return Normalize(to);
  return SlerpUnclamped(from, to, maxDegrees / angle);
}

float Rotation::Angle(const Quaternion& a, const Quaternion& b) {
  // The relative rotation's half angle from its vector part and w: exact near 0, unlike acos of the dot.
  const Quaternion d = glm::conjugate(Normalize(a)) * Normalize(b);
  const float halfAngle = std::atan2(glm::length(Vector3(d.x, d.y, d.z)), std::fabs(d.w));
  return 2.0f * halfAngle * Mathf::Rad2Deg;
}

float Rotation::Dot(const Quaternion& a, const Quaternion& b) {
  return glm::dot(a, b);
}

Quaternion Rotation::Inverse(const Quaternion& q) {
  return glm::inverse(q);
}

Quaternion Rotation::Normalize(const Quaternion& q) {
  const float length = glm::length(q);
  if (!(length > 1e-12f)) return Identity();
  return q / length;
}

}  // namespace gm
