#pragma once
#include "content/GarageLook.h"
#include "content/GarageParts.h"

namespace gm::content {

// The rooms the car stands in: a garage for every level and the dynamometer room. Each is built under one
// root object on the Environment layer, with the car's place (around the origin) kept clear.
class GarageGenerator {
 public:
  static constexpr int kDynamometerScene = 1;
  static constexpr int kFirstGarageScene = 2;  // garage of level n is scene 2 + n
  static constexpr float kRollerRadius = 0.15f;

  // The garage of a level (also sets the scene's ambient light to the garage's look).
  static GarageParts BuildGarage(int level, Transform* parent = nullptr);
  // The dynamometer room with two roller pairs and its light.
  static DynamometerParts BuildDynamometer(Transform* parent = nullptr);
};

}  // namespace gm::content
