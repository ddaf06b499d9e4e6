/*
 * Fills the engine's resource and scene registries with factories, so a room is built when its
 * scene is, not here. The hooks are copied into the scene callbacks, because these can run after
 * the caller's Hooks object is gone.
 */
#include "content/ContentRegistry.h"

#include "content/ContentLayers.h"
#include "content/ContentMaterials.h"
#include "content/GarageGenerator.h"
#include "content/WheelGenerator.h"
#include "platform/scene/SceneManager.h"

namespace gm::content {

void ContentRegistry::RegisterResources(const CatalogueInfo& info, const Hooks& hooks) {
  ContentLayers::Define();
  int rims = info.wheelCount;
  // Cars with a fixed rim may need rim materials beyond the catalogue's models: with 10 wheels and
  // a fixed rim 12, rims becomes 13 and covers 0 to 12. WheelGenerator still gets 10.
  for (const CarSpec& car : info.cars)
    if (!car.wheelChangeAvailable && car.fixedRim >= rims) rims = car.fixedRim + 1;
  ContentMaterials::Register(rims);
  WheelGenerator::Register(info.wheelCount);
  for (const CarSpec& car : info.cars) CarGenerator::Register(car, hooks.onCar);
}

void ContentRegistry::RegisterScenes(const CatalogueInfo& info, const Hooks& hooks) {
  auto onDyno = hooks.onDynamometer;
  SceneManager::Register(GarageGenerator::kDynamometerScene, "Dynamometer", [onDyno](Scene&) {
    DynamometerParts parts = GarageGenerator::BuildDynamometer();
    if (onDyno) onDyno(parts);
  });
  auto onGarage = hooks.onGarage;
  for (int level = 0; level < info.levelCount; ++level)
    SceneManager::Register(GarageGenerator::kFirstGarageScene + level, "Garage_" + std::to_string(level),
                           [level, onGarage](Scene&) {
                             GarageParts parts = GarageGenerator::BuildGarage(level);
                             if (onGarage) onGarage(level, parts);
                           });
}

void ContentRegistry::RegisterAll(const CatalogueInfo& info, const Hooks& hooks) {
  RegisterResources(info, hooks);
  RegisterScenes(info, hooks);
}

}  // namespace gm::content
