#pragma once
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "game/core/BaseObject.h"
#include "game/core/Drivetrain.h"
#include "game/core/MeshContainer.h"
#include "game/core/Wheel.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace Gearmend {

// The car being restored, on the root of every car resource. When created it makes its body worn (rust
// colours and dents) and fits worn wheels and brakes; afterwards it is the model that the tools change and
// the game scores: per paintable mesh the authored and current vertex data, the stage of every vertex, the
// precisions of stage, phase and car, the done-marks of the stages, the missed spots, the wheels and the
// dynamometer simulation. The car stands at the world origin aligned with the world axes; its last four
// children mark the wheels.
class RepairableObject : public BaseObject {
 public:
  static constexpr const char* BrakePath = "Wheels/brake";
  static constexpr const char* TireMaterialPath = "Wheels/tire_dirty";
  static constexpr const char* RimMaterialPath = "Wheels/rim_dirty";
  // Missed spots closer than this to a known one are not reported.
  static constexpr float InaccuracySpacing = 0.35f;
  static constexpr int MaxInaccuracies = 3;

  // One per paintable mesh, filled at creation.
  std::vector<MeshContainer> meshes;
  // Missed spots in world space (at most 3).
  std::vector<gm::Vector3> inaccuracies;
  // Wheels by wheel number: 0 front left (x < 0, z > 0), 1 rear left, 2 rear right, 3 front right.
  std::array<Wheel, 4> wheels;
  // Wheel centres in world space by wheel number.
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
  float RPM = 0;
  float PowerRatio = 0;
  float WheelSpeed = 0;
  // The power the dynamometer measured (0 until measured).
  int MeasuredPower = 0;

  RepairableObject();
  ~RepairableObject() override;

  // The car's overall score from 0 to 1.
  float Precision() const;
  bool IsMinStagePrecisionOverrided() const { return overridedMinStagePrecision > 0; }
  // The phase criterion: phase 0 takes a vertex's distance from its authored position, phase 1 its alpha.
  bool ValidateValue(int phase, float value) const;
  // The stage criterion on a colour's alpha.
  static bool ValidateStageValue(int phase, float value);
  float RandomDistortion() const;
  // Whether a stage is marked done in phase 0 or 1.
  bool IsStageDone(int phase, int stage) const;
  // The stage threshold of the current stage and phase, with the upgrades.
  float StageThreshold() const;

  // Recomputes PhasePrecision and StagePrecision (phases 0 and 1).
  void UpdatePrecision();
  // Called by the painter after each working frame: marks the stage done when it is covered enough.
  void CheckState();
  // Finds the missed spots and makes them plainly visible.
  void UpdateInaccuracies();

  void ReplaceWheel(int wheel, int id);
  void WheelReplaced(int wheel);
  int ReplacedWheels() const;

  // Moves the car's renderers to the shadow layer on the dynamometer and back.
  void SetDynamometerMode(bool active);
  void StartDynoTest(std::function<void()> onComplete);
  bool DynoStarted() const { return _dynoStarted; }
  bool DynoFinished() const { return _dynoFinished; }

  // The plain forms kept to compare against: precision by recounting every stage list and vertex selection
  // by testing every vertex. Off by default; switching it off recounts the incremental counts.
  void SetStraightforward(bool on);
  bool straightforward() const { return _straightforward; }
  // Vertices of mesh m within radius of a world point, by the current form.
  void SelectVertices(size_t m, const gm::Vector3& center, float radius, std::vector<int>& out) const;
  // Tells the counts that vertex v of mesh m changed (no-op in the plain form). After changing vertices
  // directly, call this or RecountMeshes.
  void VertexChanged(size_t m, int v);
  void RecountMeshes();

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  struct Counts {
    int phaseEntries = 0, phaseGood = 0, stageEntries = 0, stageGood = 0;
  };
  Counts CountIncremental(int phase, int stage);
  Counts CountByScan(int phase, int stage) const;
  void FullRusting(MeshContainer& m);
  void PartialRusting(MeshContainer& m);
  void Rust(MeshContainer& m, const std::vector<int>& walk);
  void SetWheels();
  void SetWheel(gm::SceneObject& marker);
  void PhaseChanged(int phase);
  void StageChanged(int stage);
  void UpdateDyno();
  void RotateDrivenWheels(float angle);
  void TiltBody(const gm::Vector3& target, float factor);
  float PolishLimit() const { return distortion * 0.15f; }

  std::array<std::array<bool, 5>, 2> _stages{};
  std::vector<gm::Ref<gm::SceneObject>> _rendererObjects;
  std::array<gm::Ref<gm::SceneObject>, 4> _brakes;
  std::function<void()> _onDynoTestComplete;
  gm::Quaternion _leftRotation;
  gm::Quaternion _rightRotation;
  float _speedOff = 4;
  float _effectiveRPM = 0;
  float _falloffStartRPM = 0;
  float _falloffEndRPM = 0;
  float _falloffTime = 0;
  float _falloffTick = 0;
  float _dynoStartTime = 0;
  int _powerCurveId = 0;
  bool _dynoStarted = false;
  bool _dynoFinished = false;
  bool _falloffPending = false;
  bool _straightforward = false;
  bool _subscribed = false;
};

}  // namespace Gearmend
