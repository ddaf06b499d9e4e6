/*
 * Works out a car body's shape from its profile, with z running from the nose (+half length) to
 * the tail (-half length). At(z) gathers Bottom, Belt and CabinFactor into one Section, and
 * Outline, TopY, CabinRise and CabinX read points off that Section. Inside, SideX, FrontZ and
 * RearZ go the other way and find the lower body's skin from two coordinates. The constructor uses
 * SideX to place the wheels and the arch recess, so the profile must be stored first; after that
 * nothing changes.
 */
#include "content/BodySurface.h"

#include <algorithm>
#include <cmath>

#include "content/WheelGenerator.h"

namespace gm::content {

namespace {
// Width of the sloped lip round a wheel arch.
constexpr float kArchBlend = 0.1f;

// Raises the magnitude and puts the sign back, because std::pow of a negative base with a
// fractional exponent is NaN.
float SPow(float v, float e) {
  float m = std::pow(std::fabs(v), e);
  return v < 0 ? -m : m;
}
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
// The windscreen's rise: steep at its base, rounding into the roof.
float Ramp(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * (2 - t);
}
float RampInverse(float v) {
  return 1 - std::sqrt(std::max(0.0f, 1 - std::clamp(v, 0.0f, 1.0f)));
}
}  // namespace

BodySurface::BodySurface(const BodyProfile& profile) : profile_(profile) {
  const float axle = profile_.frontAxleZ();
  float tireHalf = WheelGenerator::kTireHalfWidth * 2 * profile_.wheelRadius;
  float side = SideX(profile_.wheelRadius, axle);
  if (side <= 0) side = profile_.halfWidth * 0.95f;
  // The tyre's outer face ends up 5 mm outside the skin at axle height, and the recess wall 35 mm
  // behind its inner face.
  wheelX_ = side - tireHalf + 0.005f;
  recessX_ = wheelX_ - tireHalf - 0.035f;
}

float BodySurface::Belt(float z) const {
  const auto& keys = profile_.beltLine;
  if (keys.empty()) return 0.9f;
  // u is 0 at the nose and 1 at the tail; the search needs the keys in ascending x. Beyond the
  // first or last key the height stays constant.
  float u = (profile_.halfLength() - z) / profile_.length;
  if (u <= keys.front().x) return keys.front().y;
  for (size_t i = 0; i + 1 < keys.size(); ++i)
    if (u <= keys[i + 1].x) {
      // The floor keeps two keys at the same x from dividing by zero.
      float t = (u - keys[i].x) / std::max(1e-6f, keys[i + 1].x - keys[i].x);
      return keys[i].y + (keys[i + 1].y - keys[i].y) * Smooth(t);
    }
  return keys.back().y;
}

float BodySurface::Bottom(float z) const {
  const float hl = profile_.halfLength();
  float front = profile_.frontAxleZ(), rear = profile_.rearAxleZ();
  float b = profile_.groundClearance;
  if (z > front) {
    float t = (z - front) / std::max(1e-3f, hl - front);
    // The lift grows with the square of the distance past the axle: halfway to the nose it is a
    // quarter of endLift, at the nose all of it.
    b += profile_.endLift * t * t;
  } else if (z < rear) {
    float t = (rear - z) / std::max(1e-3f, rear + hl);
    b += profile_.endLift * t * t;
  }
  return b;
}

float BodySurface::CabinFactor(float z) const {
  float w0 = profile_.ZAt(profile_.windshieldBase), w1 = profile_.ZAt(profile_.windshieldTop);
  float r0 = profile_.ZAt(profile_.rearTop), r1 = profile_.ZAt(profile_.rearBase);
  // These tests rely on w0 > w1 >= r0 > r1, since z falls towards the tail.
  if (z >= w0 || z <= r1) return 0;
  if (z > w1) return Ramp((w0 - z) / (w0 - w1));
  if (z < r0) return Ramp((z - r1) / (r0 - r1));
  return 1;
}

float BodySurface::RampZ(bool front, float value) const {
  // Ramp(t) equals 1 - (1 - t)^2, so a value of 0.75 gives t = 0.5, halfway along the glass.
  float t = RampInverse(value);
  if (front) {
    float w0 = profile_.ZAt(profile_.windshieldBase), w1 = profile_.ZAt(profile_.windshieldTop);
    return w0 - t * (w0 - w1);
  }
  float r0 = profile_.ZAt(profile_.rearTop), r1 = profile_.ZAt(profile_.rearBase);
  return r1 + t * (r0 - r1);
}

BodySurface::Section BodySurface::At(float z) const {
  Section s;
  s.z = z;
  const float hl = profile_.halfLength();
  float zeta = std::clamp(z / hl, -1.0f, 1.0f);
  float m = profile_.endExponent;
  // A superellipse along the length: with an exponent of 2, zeta = 0.6 gives 0.8. Width and height
  // both shrink by it, so the body closes at nose and tail.
  s.end = std::pow(std::max(0.0f, 1 - std::pow(std::fabs(zeta), m)), 1 / m);
  float bottom = Bottom(z), belt = Belt(z);
  s.mid = (bottom + belt) * 0.5f;
  s.halfHeight = (belt - bottom) * 0.5f * s.end;
  s.halfWidth = profile_.halfWidth * s.end;
  s.cabin = CabinFactor(z);
  float cabinMid = (profile_.ZAt(profile_.windshieldTop) + profile_.ZAt(profile_.rearTop)) * 0.5f;
  float cabinHalf =
      std::max(0.1f, (profile_.ZAt(profile_.windshieldBase) - profile_.ZAt(profile_.rearBase)) * 0.5f);
  float k = (z - cabinMid) / cabinHalf;
  float roof = profile_.roofHeight * (1 - profile_.roofCrown * k * k);
  // roofHeight is measured from the ground, so the lower body's top is taken off first; cabin then
  // fades the rest out along the glass.
  s.cabinHeight = std::max(0.0f, roof - (s.mid + s.halfHeight)) * s.cabin;
  s.cabinHalfWidth = s.halfWidth * profile_.cabinWidth;
  return s;
}

Vector2 BodySurface::Outline(const Section& s, float phi) const {
  float e = 2 / profile_.sectionExponent;
  return Vector2(s.halfWidth * SPow(std::cos(phi), e), s.mid + s.halfHeight * SPow(std::sin(phi), e));
}

float BodySurface::ShoulderAngle() const {
  // cos(phi)^(2/n) = cabinWidth on the upper half.
  return std::acos(std::pow(profile_.cabinWidth, profile_.sectionExponent / 2));
}

float BodySurface::CabinRise(const Section& s, float x) const {
  if (s.cabinHalfWidth <= 0) return 0;
  float t = std::fabs(x) / s.cabinHalfWidth;
  return t >= 1 ? 0 : 1 - std::pow(t, profile_.tumblehome);
}

float BodySurface::CabinX(const Section& s, float rise) const {
  return s.cabinHalfWidth *
         std::pow(std::max(0.0f, 1 - std::clamp(rise, 0.0f, 1.0f)), 1 / profile_.tumblehome);
}

float BodySurface::TopY(const Section& s, float x) const {
  float n = profile_.sectionExponent;
  float t = s.halfWidth > 0 ? std::min(1.0f, std::fabs(x) / s.halfWidth) : 1;
  float lower = s.mid + s.halfHeight * std::pow(std::max(0.0f, 1 - std::pow(t, n)), 1 / n);
  return lower + s.cabinHeight * CabinRise(s, x);
}

bool BodySurface::Inside(float x, float y, float z) const {
  Section s = At(z);
  if (s.halfWidth <= 1e-5f || s.halfHeight <= 1e-5f) return false;
  float n = profile_.sectionExponent;
  return std::pow(std::fabs(x) / s.halfWidth, n) + std::pow(std::fabs(y - s.mid) / s.halfHeight, n) <= 1;
}

float BodySurface::FrontZ(float x, float y) const {
  float lo = 0, hi = profile_.halfLength();
  if (!Inside(x, y, lo)) return 0;
  // Bisection between a point inside at z = 0 and the nose. It assumes the line leaves the body
  // once; 40 halvings go down to float precision. RearZ does the same towards the tail.
  for (int i = 0; i < 40; ++i) {
    float m = (lo + hi) * 0.5f;
    (Inside(x, y, m) ? lo : hi) = m;
  }
  return lo;
}

float BodySurface::RearZ(float x, float y) const {
  float lo = 0, hi = -profile_.halfLength();
  if (!Inside(x, y, lo)) return 0;
  for (int i = 0; i < 40; ++i) {
    float m = (lo + hi) * 0.5f;
    (Inside(x, y, m) ? lo : hi) = m;
  }
  return lo;
}

float BodySurface::SideX(float y, float z) const {
  Section s = At(z);
  if (s.halfHeight <= 1e-5f) return 0;
  float n = profile_.sectionExponent;
  float t = std::fabs(y - s.mid) / s.halfHeight;
  // At or beyond the section's top or bottom there is no side, and the root below would get a
  // negative base.
  if (t >= 1) return 0;
  return s.halfWidth * std::pow(1 - std::pow(t, n), 1 / n);
}

float BodySurface::ArchRecess(float x, float y, float z) const {
  float ax = std::fabs(x);
  if (ax <= recessX_) return ax;
  float r = ArchRadius();
  for (float axle : {profile_.frontAxleZ(), profile_.rearAxleZ()}) {
    float d = std::hypot(z - axle, y - profile_.wheelRadius);
    // The blend is 0 at the arch radius and 1 from 0.1 m inside it; 0.05 m inside, the point is
    // moved half of the way to recessX_.
    float t = Smooth((r - d) / kArchBlend);
    if (t > 0) ax = ax - (ax - recessX_) * t;
  }
  return ax;
}

}  // namespace gm::content
