#pragma once
#include <optional>
#include <string>

#include "game/core/Drivetrain.h"
#include "platform/json/Json.h"
#include "platform/math/MathTypes.h"

namespace Gearmend {

class RepairableObject;

// The values a car resource sets on its RepairableObject from the car's "car" block in the catalogue. Only
// the entries the block names are set; the rest keep what the car's shape gave them (or the defaults).
class CarSettings {
 public:
  std::optional<Drivetrain> drivetrain;
  std::optional<int> power;
  std::optional<gm::Vector2> previewDistances;
  std::optional<float> distortion;
  std::optional<float> roofY;
  std::optional<bool> wheelChangeAvailable;
  std::optional<bool> roofPaintingAvailable;
  std::optional<bool> polishOnlyPaintableMesh;
  std::optional<float> overridedMinStagePrecision;

  // On error returns false and describes it.
  static bool FromJson(const gm::Json& json, CarSettings& out, std::string& error);
  void ApplyTo(RepairableObject& car) const;
};

}  // namespace Gearmend
