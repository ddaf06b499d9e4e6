#pragma once
#include <array>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/render/Light.h"

namespace gm::content {

// A garage as built: one root holding the whole room (the game hides it while the dynamometer is shown).
struct GarageParts {
  SceneObject* root = nullptr;
  Light* light = nullptr;  // the room's own light, or null
};

// The dynamometer room as built. `front` and `back` carry the roller pairs under the front and rear axles
// (the game slides them to the car's axles); rolls[w] holds the two rollers (radius 0.15) under wheel w, in
// the car's wheel numbering, each turning about its local x axis.
struct DynamometerParts {
  SceneObject* root = nullptr;
  Transform* front = nullptr;
  Transform* back = nullptr;
  std::array<std::vector<Transform*>, 4> rolls;
  Light* light = nullptr;
};

}  // namespace gm::content
