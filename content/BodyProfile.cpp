/*
 * Builds the dimensions of a car body in two steps: a table gives the base shape of the style,
 * then a non-zero variant scales and shifts some of those numbers. The random draws all come from
 * one generator seeded by variant and style, so the same pair gives the same body again. The draws
 * are taken in sequence, so adding, removing or reordering one changes the existing variants.
 */
#include "content/BodyProfile.h"

#include <algorithm>

#include "content/SeededRandom.h"

namespace gm::content {

namespace {

// Fields that a case leaves out keep the struct's defaults: the coupe has roofCrown 0.03, while
// pickup and van set flatter roofs.
BodyProfile Base(BodyStyle style) {
  BodyProfile p;
  p.style = style;
  switch (style) {
    case BodyStyle::Coupe:
      p.length = 4.45f, p.halfWidth = 0.92f, p.frontOverhang = 0.92f, p.wheelbase = 2.62f;
      p.wheelRadius = 0.33f, p.groundClearance = 0.19f, p.endLift = 0.1f;
      p.beltLine = {{0, 0.66f}, {0.34f, 0.9f}, {0.78f, 0.96f}, {1, 0.9f}};
      p.roofHeight = 1.33f;
      p.windshieldBase = 0.33f, p.windshieldTop = 0.52f, p.rearTop = 0.62f, p.rearBase = 0.82f;
      p.cabinWidth = 0.8f, p.sectionExponent = 3.2f, p.endExponent = 4.0f, p.tumblehome = 3.6f;
      p.pillars = {0.6f};
      break;
    case BodyStyle::Sedan:
      p.length = 4.75f, p.halfWidth = 0.92f, p.frontOverhang = 0.95f, p.wheelbase = 2.8f;
      p.wheelRadius = 0.33f, p.groundClearance = 0.2f, p.endLift = 0.09f;
      p.beltLine = {{0, 0.72f}, {0.3f, 0.95f}, {0.8f, 1.02f}, {1, 0.98f}};
      p.roofHeight = 1.46f;
      p.windshieldBase = 0.3f, p.windshieldTop = 0.45f, p.rearTop = 0.68f, p.rearBase = 0.8f;
      p.cabinWidth = 0.82f, p.sectionExponent = 3.6f, p.endExponent = 5.0f, p.tumblehome = 4.2f;
      p.pillars = {0.565f, 0.665f};
      break;
    case BodyStyle::Hatchback:
      p.length = 4.05f, p.halfWidth = 0.88f, p.frontOverhang = 0.82f, p.wheelbase = 2.55f;
      p.wheelRadius = 0.31f, p.groundClearance = 0.18f, p.endLift = 0.08f;
      p.beltLine = {{0, 0.74f}, {0.28f, 0.97f}, {0.9f, 1.02f}, {1, 0.98f}};
      p.roofHeight = 1.48f;
      p.windshieldBase = 0.27f, p.windshieldTop = 0.43f, p.rearTop = 0.86f, p.rearBase = 0.985f;
      p.cabinWidth = 0.84f, p.sectionExponent = 3.8f, p.endExponent = 5.5f, p.tumblehome = 4.5f;
      p.pillars = {0.62f, 0.8f};
      break;
    case BodyStyle::Pickup:
      p.length = 5.25f, p.halfWidth = 0.98f, p.frontOverhang = 0.95f, p.wheelbase = 3.2f;
      p.wheelRadius = 0.39f, p.groundClearance = 0.3f, p.endLift = 0.06f;
      p.beltLine = {{0, 0.98f}, {0.26f, 1.14f}, {0.5f, 1.16f}, {1, 1.14f}};
      p.roofHeight = 1.86f;
      // Rear glass from u 0.52 to 0.545 spans only 0.025 * 5.25 = 0.13 m, so it stands nearly
      // upright.
      p.windshieldBase = 0.26f, p.windshieldTop = 0.37f, p.rearTop = 0.52f, p.rearBase = 0.545f;
      p.cabinWidth = 0.86f, p.sectionExponent = 5.0f, p.endExponent = 7.0f, p.tumblehome = 6.0f;
      p.roofCrown = 0.015f;
      p.pillars = {0.455f};
      p.bed = true;
      break;
    case BodyStyle::Van:
      p.length = 4.9f, p.halfWidth = 0.98f, p.frontOverhang = 0.85f, p.wheelbase = 3.0f;
      p.wheelRadius = 0.34f, p.groundClearance = 0.22f, p.endLift = 0.06f;
      p.beltLine = {{0, 0.86f}, {0.14f, 1.08f}, {0.9f, 1.1f}, {1, 1.08f}};
      p.roofHeight = 2.0f;
      p.windshieldBase = 0.14f, p.windshieldTop = 0.26f, p.rearTop = 0.955f, p.rearBase = 0.99f;
      p.cabinWidth = 0.9f, p.sectionExponent = 5.0f, p.endExponent = 7.0f, p.tumblehome = 8.0f;
      p.roofCrown = 0.01f;
      p.pillars = {0.4f, 0.58f, 0.76f};
      break;
    case BodyStyle::Roadster:
      p.length = 4.0f, p.halfWidth = 0.88f, p.frontOverhang = 0.85f, p.wheelbase = 2.45f;
      p.wheelRadius = 0.31f, p.groundClearance = 0.16f, p.endLift = 0.09f;
      p.beltLine = {{0, 0.62f}, {0.42f, 0.84f}, {0.8f, 0.9f}, {1, 0.86f}};
      p.roofHeight = 1.22f;
      p.windshieldBase = 0.42f, p.windshieldTop = 0.54f, p.rearTop = 0.68f, p.rearBase = 0.8f;
      p.cabinWidth = 0.78f, p.sectionExponent = 3.0f, p.endExponent = 3.8f, p.tumblehome = 3.2f;
      // BodyMesher then makes the roof and the upper side band behind the windscreen trim instead
      // of paint and glass.
      p.softTop = true;
      break;
  }
  return p;
}

}  // namespace

BodyProfile BodyProfile::For(BodyStyle style, uint64_t variant) {
  BodyProfile p = Base(style);
  if (variant == 0) return p;
  SeededRandom r(SeededRandom::Mix(variant, static_cast<uint64_t>(style) + 1));
  // One factor for all three lengths keeps the axles at the same u: the coupe's front axle stays
  // at 0.92 / 4.45 = 0.207.
  float stretch = r.Range(0.95f, 1.05f);
  p.length *= stretch;
  p.wheelbase *= stretch;
  p.frontOverhang *= stretch;
  p.halfWidth *= r.Range(0.97f, 1.03f);
  float lift = r.Range(0.97f, 1.03f);
  p.roofHeight *= lift;
  // Each key draws its own factor, so the belt changes shape as well as height; the u of the keys
  // stays.
  for (auto& k : p.beltLine) k.y *= r.Range(0.98f, 1.02f);
  p.wheelRadius *= r.Range(0.96f, 1.05f);
  float shift = r.Range(-0.02f, 0.02f);
  p.windshieldBase += shift;
  // Sharing the shift moves the windscreen as a whole; the extra draw changes its slope. The
  // coupe's top reaches at most 0.52 + 0.035 = 0.555, still ahead of rearTop at 0.62.
  p.windshieldTop += shift + r.Range(-0.015f, 0.015f);
  p.sectionExponent *= r.Range(0.92f, 1.08f);
  p.endExponent *= r.Range(0.9f, 1.1f);
  // The upper limit matters for the van: 0.9 * 1.03 = 0.927 is cut to 0.92.
  p.cabinWidth = std::clamp(p.cabinWidth * r.Range(0.97f, 1.03f), 0.7f, 0.92f);
  return p;
}

}  // namespace gm::content
