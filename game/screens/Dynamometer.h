#pragma once
#include <array>
#include <vector>

#include "game/core/BaseObject.h"
#include "platform/core/Ref.h"

namespace gm {
class Light;
namespace content {
struct DynamometerParts;
}
}  // namespace gm

namespace Gearmend {

// The roller rig of the dynamometer scene. At start the two roller pairs slide under the car's axles; in
// the dyno phase the rollers under the driven wheels turn with the wheels, so a roller of radius 0.15
// keeps pace with a wheel of radius scale / 2.
class Dynamometer : public BaseObject {
 public:
  static constexpr float RollerRadius = 0.15f;

  // The rollers of one wheel.
  struct ArrayContainer {
    std::vector<gm::Ref<gm::Transform>> elements;
  };

  // Set in the scene: one per wheel in the car's wheel order; the two roller pairs; the scene light.
  std::array<ArrayContainer, 4> rolls;
  gm::Ref<gm::Transform> front, back;
  gm::Ref<gm::Light> light;

  // Puts the rig on the built dynamometer room.
  static Dynamometer* Attach(const gm::content::DynamometerParts& parts);
  // Whether wheel i is driven by the drivetrain (FWD 0 and 3, RWD 1 and 2, AWD all).
  static bool Driven(int drivetrain, int wheel);

 protected:
  void OnStart() override;
  void OnUpdate() override;
};

}  // namespace Gearmend
