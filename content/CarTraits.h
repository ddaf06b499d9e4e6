#pragma once
#include "platform/math/MathTypes.h"

namespace gm::content {

// Values of a generated car that the game's car component wants in its resource settings, measured from
// the shape (all in metres, world space with the car at the origin).
struct CarTraits {
  float length = 0, halfWidth = 0, height = 0;
  float wheelRadius = 0;
  float wheelbase = 0;
  float frontAxleZ = 0, rearAxleZ = 0;
  float track = 0;  // distance between the left and right wheel centres
  // Height above which body vertices count for the roof stage: low enough that the roof is a stage of its
  // own, high enough that the side glass and pillars stay with the corners.
  float roofY = 1.25f;
  // False for a soft top: the roof is fabric, not paint.
  bool roofPaintingAvailable = true;
  // The body's mesh also carries glass, trim, underbody and lights, which the tools do not work: only the
  // paint rusts and counts.
  bool polishOnlyPaintableMesh = true;
  // Horizontal and vertical offsets for showing the finished car.
  Vector2 previewDistances{4, 1};
  // Field of view (degrees) that frames the whole car from viewpoint 4 in a square picture.
  float iconFov = 60;
};

}  // namespace gm::content
