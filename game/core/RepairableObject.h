#pragma once
#include <array>
#include <memory>
#include <vector>

#include "game/core/Drivetrain.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace Gearmend {

// The car being restored, on the root of every car resource. The car stands at the world origin aligned
// with the world axes; its last four children mark the wheels.
class RepairableObject : public gm::Component {
 public:
  // Missed spots in world space (at most 3).
  std::vector<gm::Vector3> inaccuracies;
  // Wheel centres in world space by wheel number: 0 front left, 1 rear left, 2 rear right, 3 front right.
  std::array<gm::Vector3, 4> wheelPositions{};

  // Set by the car resource.
  std::vector<gm::Ref<gm::MeshRenderer>> renderers;
  gm::Ref<gm::Transform> body;
  std::shared_ptr<gm::Material> paintMaterial;
  gm::Vector2 previewDistances{4, 1};
  float distortion = 0.02f;
  float roofY = 1.25f;
  Gearmend::Drivetrain drivetrain = Gearmend::Drivetrain::FWD;
  int power = 0;
  bool wheelChangeAvailable = true;
  bool roofPaintingAvailable = true;
  bool polishOnlyPaintableMesh = false;
  float overridedMinStagePrecision = 0;

  float PhasePrecision = 0;
  float StagePrecision = 0;
  int MeasuredPower = 0;

  // The car's overall score from 0 to 1. The surface model that earns it comes with the painting tools;
  // until then an untouched car scores 0.
  float Precision() const { return 0; }
  // Finds the missed spots for quality control. With no surface model there are none to find yet.
  void UpdateInaccuracies() { inaccuracies.clear(); }
  // Moves the car's renderers to the shadow layer on the dynamometer and back.
  void SetDynamometerMode(bool active);

 protected:
  void OnCreate() override;

 private:
  std::vector<gm::Ref<gm::SceneObject>> _rendererObjects;
};

}  // namespace Gearmend
