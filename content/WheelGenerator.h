#pragma once
#include <memory>
#include <string>

#include "content/WheelDesign.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Mesh.h"

namespace gm::content {

// Wheels and brakes, built for a wheel one unit across turning about its local x axis. The outer face looks
// along -x: a wheel on the left side of a car stands unrotated, one on the right is turned half round z.
//
// "Wheels/wheel_<id>": child 0 the tyre, child 1 the rim (each with a mesh collider), then the screws, each
// named "screw", with a kinematic rigid body and a box collider, lying along x on the bolt circle.
// "Wheels/brake": the disc with its calliper.
class WheelGenerator {
 public:
  static constexpr float kTireRadius = 0.5f;
  static constexpr float kTireHalfWidth = 0.18f;
  static constexpr const char* kWheelPrefix = "Wheels/wheel_";
  static constexpr const char* kBrakePath = "Wheels/brake";
  static constexpr const char* kScrewName = "screw";

  static std::string WheelPath(int id) { return kWheelPrefix + std::to_string(id); }

  static std::shared_ptr<Mesh> TireMesh(const WheelDesign& design);
  static std::shared_ptr<Mesh> RimMesh(const WheelDesign& design);
  static std::shared_ptr<Mesh> ScrewMesh();
  // Sub-mesh 0 the disc, 1 the calliper.
  static std::shared_ptr<Mesh> BrakeMesh();

  // The wheel of rim model id with colliders and screws.
  static SceneObject* BuildWheel(int id, Transform* parent = nullptr);
  // Tyre and rim only, for cars whose wheels stay on.
  static SceneObject* BuildWheelLook(int id, Transform* parent = nullptr);
  static SceneObject* BuildBrake(Transform* parent = nullptr);

  // Registers "Wheels/wheel_0" .. "Wheels/wheel_<count - 1>" and "Wheels/brake".
  static void Register(int count);
};

}  // namespace gm::content
