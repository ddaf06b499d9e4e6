#pragma once
#include <string>

#include "game/core/Drivetrain.h"
#include "platform/json/Json.h"
#include "platform/math/MathTypes.h"

namespace Gearmend {

class RepairableObject;

// The values a car resource sets on its RepairableObject, read from the car's "car" block in the catalogue.
// Missing entries keep the component's defaults.
class CarSettings {
 public:
  Drivetrain drivetrain = Drivetrain::FWD;
  int power = 0;
  gm::Vector2 previewDistances{4, 1};
  float distortion = 0.02f;
  float roofY = 1.25f;
  bool wheelChangeAvailable = true;
  bool roofPaintingAvailable = true;
  bool polishOnlyPaintableMesh = false;
  float overridedMinStagePrecision = 0;

  // On error returns false and describes it.
  static bool FromJson(const gm::Json& json, CarSettings& out, std::string& error);
  void ApplyTo(RepairableObject& car) const;
};

}  // namespace Gearmend
