#pragma once
#include "platform/math/MathTypes.h"

namespace gm::content {

// The look of one rim model: spoke pattern, proportions, finish and the number of wheel screws.
struct WheelDesign {
  enum class Pattern { Straight, Split, Twisted, Lattice, Turbine };

  int id = 0;
  Pattern pattern = Pattern::Straight;
  int spokes = 5;
  float spokeWidth = 0.05f;  // tangential, in wheel diameters
  float twist = 0;           // degrees the spokes turn between hub and rim
  float split = 0;           // half angle between the two arms of a split spoke, degrees
  float rimRatio = 0.66f;    // rim diameter over tyre diameter
  float dish = 0.04f;        // how far the hub sits inside the rim face
  int screws = 5;            // at least five
  Color color{0.8f, 0.8f, 0.82f, 1};
  float metallic = 0.9f;
  float smoothness = 0.75f;

  // Fixed designs for the first ids, seeded variations after them.
  static WheelDesign For(int id);
};

}  // namespace gm::content
