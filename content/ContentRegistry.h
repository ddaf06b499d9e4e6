#pragma once
#include <functional>

#include "content/CarGenerator.h"
#include "content/CatalogueInfo.h"
#include "content/GarageParts.h"

namespace gm::content {

// Registers the generated content with the engine's registries (once per process; registering again
// replaces the entries).
class ContentRegistry {
 public:
  struct Hooks {
    // Called for every car built from a "Cars/<name>/car" resource, before its root is activated.
    CarGenerator::Decorator onCar;
    // Called when scene 1 (the dynamometer) or a garage scene (2 + level) is built.
    std::function<void(const DynamometerParts&)> onDynamometer;
    std::function<void(int level, const GarageParts&)> onGarage;
  };

  // Layers, materials, "Cars/<name>/car" and "/views" for every car, "Wheels/wheel_<id>" for every rim model,
  // "Wheels/brake".
  static void RegisterResources(const CatalogueInfo& info, const Hooks& hooks = {});
  // Scene 1, the dynamometer room, and scenes 2 .. 1 + levelCount, the garages.
  static void RegisterScenes(const CatalogueInfo& info, const Hooks& hooks = {});
  static void RegisterAll(const CatalogueInfo& info, const Hooks& hooks = {});
};

}  // namespace gm::content
