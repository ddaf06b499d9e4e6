#pragma once
#include <cstdint>
#include <vector>

#include "content/BodyStyle.h"
#include "platform/math/MathTypes.h"

namespace gm::content {

// The dimensions and shape controls of one car body, in metres. Positions along the car are given as u,
// 0 at the nose and 1 at the tail; the car is centred on the origin with its nose towards +z.
struct BodyProfile {
  BodyStyle style = BodyStyle::Coupe;
  float length = 4.4f;
  float halfWidth = 0.9f;
  float frontOverhang = 0.9f;  // nose to front axle
  float wheelbase = 2.6f;
  float wheelRadius = 0.33f;
  float groundClearance = 0.2f;  // bottom height between the axles
  float endLift = 0.1f;          // extra rise of the bottom towards nose and tail
  // Height of the belt (hood, sills, deck) along the car: (u, height) keys, smoothed between them.
  std::vector<Vector2> beltLine;
  float roofHeight = 1.35f;
  // The cabin along the car: windscreen from its base to its top, rear glass from its top to its base.
  float windshieldBase = 0.32f, windshieldTop = 0.5f, rearTop = 0.64f, rearBase = 0.8f;
  float cabinWidth = 0.82f;      // cabin half width over body half width
  float sectionExponent = 3.5f;  // cross-section superellipse (2 = ellipse, larger = boxier)
  float endExponent = 4.5f;      // rounding of nose and tail
  float tumblehome = 4.0f;       // how steeply the cabin sides rise (larger = more upright glass)
  float roofCrown = 0.03f;       // fall of the roof towards its ends, as a fraction of its height
  std::vector<float> pillars;    // u of the pillars between side windows
  bool softTop = false;          // fabric roof (trim) instead of a painted one
  bool bed = false;              // open load bed behind the cabin

  // The body of a style; variant picks small deterministic changes of proportions (0 = the base shape).
  static BodyProfile For(BodyStyle style, uint64_t variant);

  float halfLength() const { return length * 0.5f; }
  float ZAt(float u) const { return halfLength() - u * length; }
  float frontAxleZ() const { return halfLength() - frontOverhang; }
  float rearAxleZ() const { return frontAxleZ() - wheelbase; }
};

}  // namespace gm::content
