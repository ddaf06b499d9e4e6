#pragma once
#include <array>
#include <memory>

#include "game/core/Property.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/math/Curve.h"
#include "platform/math/MathTypes.h"

namespace Gearmend {

class ColorContainer;
class Config;
class Dimmer;
class ObjectData;
class Parameter;
class RepairableObject;
class Reward;

// The hub of the game on the main scene: the car in the garage, the stage (viewpoint) and phase (step of
// the restoration), the paint colour, quality control, the garage and dynamometer scenes and the persisted
// progress. Nearly everything is class-wide so that every part reaches it without a reference; the
// component adds the scene's references and the car's five viewpoints.
class Manager : public gm::Component {
 public:
  class CameraContainer;

  static constexpr int PhaseCount = 4;      // working phases 0 to 3; 4 is the finished car
  static constexpr int MeshPhaseCount = 2;  // phases that work on the body's surface
  static constexpr int ViewCount = 5;

  // Set in the scene.
  gm::Ref<gm::SceneObject> camera;
  gm::Ref<Gearmend::Dimmer> dimmer;
  // Screen aspect (height / width) to field of view in degrees.
  gm::Curve fov;
  std::shared_ptr<Gearmend::Config> config;

  // Events, raised synchronously in subscription order.
  static gm::Event<int> OnGameStarted;          // the current phase
  static gm::Event<float, int> OnGameComplete;  // precision 0..1, measured power
  static gm::Event<int> OnStageChange;          // the new stage, on every write
  static gm::Event<int> OnPhaseEnded;           // the phase being left, only on a change
  static gm::Event<int> OnPhaseChange;          // the landing phase, on every write
  static gm::Event<int> OnPhaseComplete;        // the current phase
  static gm::Event<const Gearmend::ColorContainer&> OnColorChange;
  static gm::Event<> OnColorRented;
  static gm::Event<> OnObjectLoad;
  static gm::Event<> OnObjectSold;
  static gm::Event<> OnToolUnlock;
  static gm::Event<> OnLevelUp;
  static gm::Event<> OnTouchBlock;
  static gm::Event<> OnQualityControl;
  static gm::Event<> OnFixBegin;
  static gm::Event<> OnDynamometerLoad;
  static gm::Event<> OnDynamometerUnload;

  // Class-wide flags that the camera, the interface and the car read and write.
  static bool CameraAnimating;
  static bool QualityControl;
  static bool Fixing;

  // Persisted values, each created on first access.
  static Property<int>& Exp();  // clamped to [0, last experience threshold]
  static Property<int>& Coins();
  static Property<int>& GameCount();
  static Property<int>& ToolCount();
  static Property<int>& ObjectId();  // -1 when no car is in the garage
  static Property<int>& WheelId();
  static Property<int>& LastReward();
  static Property<bool>& FreeTry();
  static Property<bool>& DrillUnlocked();
  static Property<bool>& DynamometerUnlocked();
  static Property<bool>& VibrationsEnabled();
  static Gearmend::Parameter& Polishing();
  static Gearmend::Parameter& Painting();
  static Gearmend::Parameter& Earnings();

  // The component, found in the scene on first use.
  static Manager* Instance();
  static Gearmend::RepairableObject* RepairableObject();
  static CameraContainer* Camera();
  static Gearmend::Config* Config();
  // The car of ObjectId, or null when there is none (or the stored id names no car).
  static Gearmend::ObjectData* ObjectData();
  static Gearmend::ColorContainer* Color();
  static int ColorID();
  static Gearmend::Reward& Reward();
  static const std::array<float, 3>& PrecisionThresholds();
  static const std::array<int, 3>& IntPrecisionThresholds();
  static float StageTime();
  static int IntPrecision();
  static int Stars();

  // The state machine.
  static int Stage();
  static void SetStage(int value);
  static int Phase();
  static void SetPhase(int value);
  // The wheel shown in the wheel phase: stage 1 -> 1, 2 and 3 -> 2, 4 -> 3, else 0.
  static int View();
  static int Level();
  static bool IsPhaseAvailable(int phase);
  static bool IsToolAvailable(int phase);
  static void GameStart();
  static void PhaseComplete();

  // The car's life.
  // True when the car was paid (or taken for a video) and loaded; false changes nothing.
  static bool BuyObject(int id, bool ads);
  static void LoadObject(int id);
  static void GameEnd(float precision);
  static void SellObject(bool multiplied);

  // Scenes.
  static void LoadLevel();
  static void LoadDynamometer();
  static void UnloadDynamometer();
  static void DynamometerFinished();

  // Colours.
  static void SetColor(int id);
  // Applies a colour to this car only. newRental false re-applies a colour already lent for this car (its
  // video was watched), which is no new rental and raises no OnColorRented.
  static void SetColorForOneCar(int id, bool newRental = true);
  static void RetrieveColor();

  // Quality control and missed spots.
  static bool IsQualityControlAvailable();
  static void ShowInaccuracy();
  static void HideInaccuracy();
  static void FixDemanded();
  static void FixDeclined();
  static int Inaccuracy();
  static void SetInaccuracy(int value);
  static void DimmerCoverage();

  // The picture of the finished car.
  static void SetScreenshotState(bool active);
  static void ScreenshotTaken();

  static void SetCrashTest();
  // One light haptic pulse, at most every 0.15 seconds, when vibrations are on.
  static void Vibrate();

  // Camera targets.
  void NextInaccuracy();
  void SetCameraStage();
  // The main camera's target; false when there is no viewpoint to aim at.
  bool GetSettings(gm::Vector3& position, gm::Quaternion& rotation, float& fieldOfView) const;
  float CameraSpeed() const;
  gm::Transform* Viewpoint(int index) const;

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  void FollowCamera();
  void FocusInaccuracy();

  std::array<gm::Ref<gm::Transform>, ViewCount> _views;
  std::array<float, 3> _precisionThresholds{0.75f, 0.9f, 0.98f};
  std::array<int, 3> _intPrecisionThresholds{};
};

}  // namespace Gearmend
