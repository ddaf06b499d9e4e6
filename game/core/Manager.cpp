/*
 * Runs a round of the game: a car is loaded, worked on through phases and stages, photographed,
 * priced and sold. The static methods share one State object and report changes through static
 * events. OnCreate sets up the camera rig, the stored car and the garage, and OnUpdate then moves
 * the camera. SetPhase drives the round: phase 3 fades into the dynamometer scene, and phase 4
 * takes a picture whose callback leads to GameEnd. GameEnd fills the reward that SellObject later
 * pays out.
 */
#include "game/core/Manager.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "game/core/Analytics.h"
#include "game/core/CameraContainer.h"
#include "game/core/ColorContainer.h"
#include "game/core/Config.h"
#include "game/core/DataKeys.h"
#include "game/core/Dimmer.h"
#include "game/core/Haptics.h"
#include "game/core/ObjectData.h"
#include "game/core/Parameter.h"
#include "game/core/RepairableObject.h"
#include "game/core/Reward.h"
#include "game/core/Screenshot.h"
#include "game/core/Services.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/math/Rotation.h"
#include "platform/math/Vectors.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneManager.h"

namespace Gearmend {

gm::Event<int> Manager::OnGameStarted;
gm::Event<float, int> Manager::OnGameComplete;
gm::Event<int> Manager::OnStageChange;
gm::Event<int> Manager::OnPhaseEnded;
gm::Event<int> Manager::OnPhaseChange;
gm::Event<int> Manager::OnPhaseComplete;
gm::Event<const ColorContainer&> Manager::OnColorChange;
gm::Event<> Manager::OnColorRented;
gm::Event<> Manager::OnObjectLoad;
gm::Event<> Manager::OnObjectSold;
gm::Event<> Manager::OnToolUnlock;
gm::Event<> Manager::OnLevelUp;
gm::Event<> Manager::OnTouchBlock;
gm::Event<> Manager::OnQualityControl;
gm::Event<> Manager::OnFixBegin;
gm::Event<> Manager::OnDynamometerLoad;
gm::Event<> Manager::OnDynamometerUnload;

// These flags live outside State, so the registered reset below has to clear them one by one.
bool Manager::CameraAnimating = false;
bool Manager::QualityControl = false;
bool Manager::Fixing = false;

namespace {

constexpr int kDynamometerScene = 1;
// Garages follow one another from this build index, so level 0 is scene 2 and level 3 is scene 5.
constexpr int kFirstGarageScene = 2;
constexpr float kVibrationInterval = 0.15f;
// Shares of the car's takings for the four precision bands in GameEnd. They add up to 1, so a full
// score earns the whole takings apart from rounding.
constexpr std::array<float, 4> kCoinFactors{0.1f, 0.2f, 0.3f, 0.4f};
// Offsets added to the car's wheel positions in GetSettings. This table and kWheelViewRotations
// are both indexed by View(), so they must keep the same wheel order.
const std::array<gm::Vector3, 4> kWheelViewShifts{gm::Vector3(-1, 0.25f, 1), gm::Vector3(-1, 0.25f, -1),
                                                  gm::Vector3(1, 0.25f, -1), gm::Vector3(1, 0.25f, 1)};
const std::array<gm::Vector3, 4> kWheelViewRotations{gm::Vector3(10, 137, 0), gm::Vector3(10, 43, 0),
                                                     gm::Vector3(10, 317, 0), gm::Vector3(10, 223, 0)};

// The class-wide state of Manager; every engine starts from a fresh one.
struct State {
  gm::Ref<Manager> instance;
  gm::Ref<RepairableObject> repairableObject;
  std::unique_ptr<Manager::CameraContainer> camera;
  gm::Ref<gm::SceneObject> viewsContainer;
  gm::Ref<gm::SceneObject> levelContainer;
  Reward reward;
  std::unique_ptr<Parameter> polishing, painting, earnings;
  int stage = 0;
  int phase = 0;
  float stageInitialTime = 0;
  int colorId = 0;
  // The last owned colour before a lent one was applied; RetrieveColor returns to it.
  int previousColorId = 0;
  int levelId = 0;
  // Holds a value only while a garage is waiting to be loaded. LoadLevel consumes it and does
  // nothing when it is empty.
  std::optional<int> targetLevelId;
  int inaccuracy = 0;
  bool inaccuracyFocus = false;
  bool inaccuracyWanted = false;  // from ShowInaccuracy until the spots are left
  // Time at which the current spot was shown; FocusInaccuracy counts its three seconds from here.
  float inaccuracyTick = 0;
  float inaccuracySpeed = 0;
  float vibrationTick = 0;
  // Keeps FollowCamera still from the start of phase 3 until LoadDynamometer places the camera
  // itself.
  bool cameraBlocked = false;
  int intPrecision = 0;
  int stars = 0;

  // Created by the getters on first access. BoundExperience relies on a null exp meaning that
  // nobody has read it yet.
  std::unique_ptr<Property<int>> exp, coins, gameCount, toolCount, objectId, wheelId, lastReward;
  std::unique_ptr<Property<bool>> freeTry, drillUnlocked, dynamometerUnlocked, vibrationsEnabled;
};

std::unique_ptr<State>& StatePointer() {
  static std::unique_ptr<State> state = std::make_unique<State>();
  return state;
}

// Puts the class back to its starting point. Replacing State also drops the cached properties and
// references, while the events need clearing by hand. They are split by signature because one
// initializer list can hold only one pointer type. A new static event has to be added here, or its
// listeners survive the reset.
const bool registered = gm::StaticRegistry::Register([] {
  StatePointer() = std::make_unique<State>();
  Manager::CameraAnimating = false;
  Manager::QualityControl = false;
  Manager::Fixing = false;
  for (auto* e : {&Manager::OnGameStarted, &Manager::OnStageChange, &Manager::OnPhaseEnded,
                  &Manager::OnPhaseChange, &Manager::OnPhaseComplete})
    e->Clear();
  Manager::OnGameComplete.Clear();
  Manager::OnColorChange.Clear();
  for (auto* e :
       {&Manager::OnColorRented, &Manager::OnObjectLoad, &Manager::OnObjectSold, &Manager::OnToolUnlock,
        &Manager::OnLevelUp, &Manager::OnTouchBlock, &Manager::OnQualityControl, &Manager::OnFixBegin,
        &Manager::OnDynamometerLoad, &Manager::OnDynamometerUnload})
    e->Clear();
});

State& S() {
  (void)registered;
  return *StatePointer();
}

// The key and the default matter only on the call that creates the property; later calls return
// the same object. The reference stays good until State is replaced, so it should not be kept
// across a reset.
template <class T>
Property<T>& Lazy(std::unique_ptr<Property<T>>& slot, const char* key, T defaultValue) {
  if (!slot) slot = std::make_unique<Property<T>>(key, defaultValue);
  return *slot;
}

Parameter& LazyParameter(std::unique_ptr<Parameter>& slot, const char* key, float divider) {
  if (!slot) slot = std::make_unique<Parameter>(key, divider);
  return *slot;
}

// Removes an object at once from play (its components stop now) and destroys it at the end of the frame.
void Discard(gm::Ref<gm::SceneObject>& object) {
  if (gm::SceneObject* o = object.Get()) {
    o->SetActive(false);
    gm::SceneObject::Destroy(o);
  }
  object.Reset();
}

// Asked for afresh at each fade because SetInaccuracy and HideInaccuracy change the near plane.
// Without a camera rig 0.3 is used.
float Near() {
  Manager::CameraContainer* rig = Manager::Camera();
  return rig ? rig->Near() : 0.3f;
}

bool IsGarageLoaded(int levelId) {
  return gm::SceneManager::Get().GetSceneByBuildIndex(kFirstGarageScene + levelId).IsValid();
}

}  // namespace

// ---- persisted values ----

Property<int>& Manager::Exp() {
  // With a catalogue, experience is bounded from 0 to the last threshold. Without one the property
  // is created unbounded, and BoundExperience adds the limits when OnCreate runs.
  auto& slot = S().exp;
  if (!slot) {
    Gearmend::Config* c = Config();
    if (c && !c->expThresholds.empty())
      slot = std::make_unique<Property<int>>(DataKeys::Exp, 0, 0, c->expThresholds.back());
    else
      return Lazy(slot, DataKeys::Exp, 0);
  }
  return *slot;
}

namespace {
// Experience read before the manager had its catalogue is capped from the start-up on.
void BoundExperience(const Config* config) {
  if (S().exp && config && !config->expThresholds.empty())
    S().exp->SetBounds(0, config->expThresholds.back());
}
}  // namespace
Property<int>& Manager::Coins() {
  return Lazy(S().coins, DataKeys::Coins, 0);
}
Property<int>& Manager::GameCount() {
  return Lazy(S().gameCount, DataKeys::GameCount, 0);
}
Property<int>& Manager::ToolCount() {
  // The default of 2 pairs with SellObject, which subtracts 2 to find the index of the next tool's
  // threshold.
  return Lazy(S().toolCount, DataKeys::ToolCount, 2);
}
Property<int>& Manager::ObjectId() {
  return Lazy(S().objectId, DataKeys::ObjectId, 0);
}
Property<int>& Manager::WheelId() {
  return Lazy(S().wheelId, DataKeys::WheelId, -1);
}
Property<int>& Manager::LastReward() {
  return Lazy(S().lastReward, DataKeys::LastReward, 0);
}
Property<bool>& Manager::FreeTry() {
  return Lazy(S().freeTry, DataKeys::FreeTry, false);
}
Property<bool>& Manager::DrillUnlocked() {
  return Lazy(S().drillUnlocked, DataKeys::DrillUnlocked, false);
}
Property<bool>& Manager::DynamometerUnlocked() {
  return Lazy(S().dynamometerUnlocked, DataKeys::DynamometerUnlocked, false);
}
Property<bool>& Manager::VibrationsEnabled() {
  return Lazy(S().vibrationsEnabled, DataKeys::VibrationsEnabled, true);
}
Parameter& Manager::Polishing() {
  return LazyParameter(S().polishing, DataKeys::Polishing, 50);
}
Parameter& Manager::Painting() {
  return LazyParameter(S().painting, DataKeys::Painting, 50);
}
Parameter& Manager::Earnings() {
  return LazyParameter(S().earnings, DataKeys::Earnings, 400);
}

// ---- derived values ----

Manager* Manager::Instance() {
  // OnCreate normally fills the cache. While it is empty, the engine's objects are searched and
  // the first manager on an object not marked destroyed is kept, so a call made before OnCreate
  // can still find one.
  State& s = S();
  if (!s.instance) {
    if (gm::Engine* engine = gm::Engine::Current())
      for (gm::SceneObject* o : engine->AllObjects())
        if (auto* m = o->GetComponent<Manager>(); m && !o->IsDestroyed()) {
          s.instance = m;
          break;
        }
  }
  return s.instance.Get();
}

Gearmend::RepairableObject* Manager::RepairableObject() {
  return S().repairableObject.Get();
}

Manager::CameraContainer* Manager::Camera() {
  return S().camera.get();
}

Gearmend::Config* Manager::Config() {
  Manager* m = Instance();
  return m ? m->config.get() : nullptr;
}

// Returns a pointer into the catalogue, or null without a catalogue or when the stored id is
// outside it. The -1 that SellObject stores after a sale gives null as well, so callers have to
// check.
Gearmend::ObjectData* Manager::ObjectData() {
  Gearmend::Config* c = Config();
  int id = ObjectId().Value();
  if (!c || id < 0 || id >= static_cast<int>(c->objects.size())) return nullptr;
  return &c->objects[id];
}

// Null without a catalogue or when the current id falls outside the colour list.
Gearmend::ColorContainer* Manager::Color() {
  Gearmend::Config* c = Config();
  if (!c) return nullptr;
  auto& colors = c->Colors();
  int id = S().colorId;
  return id >= 0 && id < static_cast<int>(colors.size()) ? &colors[id] : nullptr;
}

int Manager::ColorID() {
  return S().colorId;
}

Reward& Manager::Reward() {
  return S().reward;
}

// The manager's own limits apply once there is one; the defaults cover calls before that.
// IntPrecisionThresholds gives the same kind of limits in percent, for example 75 for 0.75.
const std::array<float, 3>& Manager::PrecisionThresholds() {
  static const std::array<float, 3> defaults{0.75f, 0.9f, 0.98f};
  Manager* m = Instance();
  return m ? m->_precisionThresholds : defaults;
}

const std::array<int, 3>& Manager::IntPrecisionThresholds() {
  static const std::array<int, 3> defaults{75, 90, 98};
  Manager* m = Instance();
  return m ? m->_intPrecisionThresholds : defaults;
}

float Manager::StageTime() {
  return gm::Time::time() - S().stageInitialTime;
}

int Manager::IntPrecision() {
  return S().intPrecision;
}

int Manager::Stars() {
  return S().stars;
}

// Null for an index out of range and also for an empty slot, which is what LoadObject and
// SellObject leave when they clear the views.
gm::Transform* Manager::Viewpoint(int index) const {
  return index >= 0 && index < ViewCount ? _views[index].Get() : nullptr;
}

// ---- start-up and frames ----

void Manager::OnCreate() {
  State& s = S();
  // Set before anything else because LoadObject and LoadLevel reach the catalogue, the views and
  // the fader through Instance().
  s.instance = this;
  BoundExperience(config.get());
  if (gm::Engine* engine = gm::Engine::Current()) engine->SetTargetFrameRate(60);
  gm::Input::SetMultiTouchEnabled(false);
  // GameEnd compares whole percentages, so the thresholds are converted once here, 0.9 becoming
  // 90.
  for (size_t i = 0; i < _precisionThresholds.size(); ++i)
    _intPrecisionThresholds[i] = gm::Mathf::RoundToInt(_precisionThresholds[i] * 100.0f);
  if (camera) {
    s.camera = std::make_unique<CameraContainer>(*camera);
    // The fov curve is keyed by height over width: a 1080 by 1920 portrait screen evaluates it at
    // about 1.78. The casts prevent an integer division, which would give 1.
    gm::Engine* engine = gm::Engine::Current();
    float aspect =
        engine ? static_cast<float>(engine->screenHeight()) / static_cast<float>(engine->screenWidth())
               : 16.0f / 9.0f;
    s.camera->SetFOV(fov.Evaluate(aspect));
  } else {
    gm::Console::Error("Manager: no camera is set; the scene has no camera rig");
  }
  // The car is loaded after the camera rig exists, so that LoadObject can move the camera straight
  // to the first view. An id of -1 means an empty garage and is no error.
  int id = ObjectId().Value();
  if (id != -1) {
    if (config && id >= 0 && id < static_cast<int>(config->objects.size())) {
      LoadObject(id);
    } else {
      // A stored car that the catalogue does not have: the garage starts empty and the shop offers cars.
      gm::Console::Error("Manager: stored car " + std::to_string(id) + " is not in the catalogue");
      ObjectId().SetValue(-1);
    }
  }
  // LoadLevel acts only on a pending target, so the level worked out from the stored experience is
  // set as one first.
  s.targetLevelId = Level();
  LoadLevel();
}

void Manager::OnDestroy() {
  State& s = S();
  // Only the manager that is currently registered clears the reference, so destroying an old one
  // does not unregister its successor.
  if (s.instance.Get() == this) s.instance.Reset();
}

void Manager::OnUpdate() {
  FollowCamera();
}

// ---- the state machine ----

int Manager::Stage() {
  return S().stage;
}

void Manager::SetStage(int value) {
  State& s = S();
  // Stepping back from stage 0 gives -1, which becomes the last stage.
  if (value < 0) value += ViewCount;
  Gearmend::RepairableObject* car = RepairableObject();
  // In phase 1 a car without roof painting skips stage 2 in the direction of travel: coming from
  // stage 1 gives 4 - 1 = 3, and coming from stage 3 gives 4 - 3 = 1.
  if (value == 2 && s.phase == 1 && car && !car->roofPaintingAvailable) value = 4 - s.stage;
  // Any integer lands on a stage, however far out of range it was.
  s.stage = ((value % ViewCount) + ViewCount) % ViewCount;
  // The stage clock restarts on each call, even when the stage stays the same.
  s.stageInitialTime = gm::Time::time();
  OnStageChange.Raise(s.stage);
}

int Manager::Phase() {
  return S().phase;
}

// Moves to the requested phase or the next one available after it. With the drill and the
// dynamometer both locked, asking for 2 skips 3 as well and ends at 4. The search must end because
// IsPhaseAvailable accepts 4 unconditionally.
void Manager::SetPhase(int value) {
  State& s = S();
  // Phases end at 4; a write past the end (or below 0) lands on the nearest phase.
  value = std::clamp(value, 0, PhaseCount);
  // Raised while s.phase still holds the old number, so listeners that call Phase() see the phase
  // being left.
  if (value != s.phase) OnPhaseEnded.Raise(s.phase);
  s.phase = value;
  if (s.phase > 1) Fixing = false;
  while (!IsPhaseAvailable(s.phase)) ++s.phase;
  OnPhaseChange.Raise(s.phase);
  if (s.phase == 3) {
    // The camera must not start gliding to another view while the fade is closing; LoadDynamometer
    // lifts the block.
    s.cameraBlocked = true;
    Manager* m = Instance();
    if (m && m->dimmer)
      m->dimmer->Show(Near(), [] { LoadDynamometer(); });
    else
      LoadDynamometer();
  }
  // The round's result is worked out only once the picture exists, because ScreenshotTaken is what
  // calls GameEnd.
  if (s.phase == 4) Screenshot::Take([] { ScreenshotTaken(); });
}

// Turns the stage into a wheel index from 0 to 3. Stages 2 and 3 share wheel 2, which keeps the
// result inside the wheel tables that GetSettings indexes.
int Manager::View() {
  switch (Stage()) {
    case 1:
      return 1;
    case 2:
    case 3:
      return 2;
    case 4:
      return 3;
    default:
      return 0;
  }
}

// The level is the index of the first threshold above the current experience. With thresholds 100
// and 300, 99 points give level 0 and 100 points give level 1. At 300 no threshold is higher, so
// the last index, 1, is returned.
int Manager::Level() {
  Gearmend::Config* c = Config();
  if (!c || c->expThresholds.empty()) return 0;
  const auto& e = c->expThresholds;
  int exp = Exp().Value();
  for (size_t i = 0; i < e.size(); ++i)
    if (e[i] > exp) return static_cast<int>(i);
  return static_cast<int>(e.size()) - 1;
}

// Phase 2 needs both the unlocked drill and a loaded car that allows a wheel change.
// IsToolAvailable asks only about the unlock, so the two can disagree for the same phase.
bool Manager::IsPhaseAvailable(int phase) {
  switch (phase) {
    case 0:
    case 1:
    case 4:
      return true;
    case 2: {
      Gearmend::RepairableObject* car = RepairableObject();
      return DrillUnlocked().Value() && car && car->wheelChangeAvailable;
    }
    case 3:
      return DynamometerUnlocked().Value();
    default:
      return false;
  }
}

bool Manager::IsToolAvailable(int phase) {
  if (phase == 3) return DynamometerUnlocked().Value();
  if (phase == 2) return DrillUnlocked().Value();
  return true;
}

void Manager::GameStart() {
  Gearmend::ObjectData* data = ObjectData();
  if (!data) {
    gm::Console::Error("Manager: GameStart without a car");
    return;
  }
  Analytics::TrackGameStart(ObjectId().Value(), data->Attempt().Value());
  OnGameStarted.Raise(Phase());
}

void Manager::PhaseComplete() {
  OnPhaseComplete.Raise(Phase());
}

// ---- the car's life ----

bool Manager::BuyObject(int id, bool ads) {
  Gearmend::Config* c = Config();
  // Check the car exists before taking any coins for it.
  if (!c || id < 0 || id >= static_cast<int>(c->objects.size()) ||
      !gm::Resources::Exists(c->objects[id].ObjectPath())) {
    gm::Console::Error("Manager: car " + std::to_string(id) +
                       " cannot be bought: it is not in the catalogue");
    return false;
  }
  {
    // The coins and the car in the garage change together or not at all.
    gm::PreferenceStore::Transaction purchase;
    // A car offered for a video costs nothing. Otherwise the balance is checked before the first
    // write, so a refusal changes no stored value; a balance equal to the price is enough and
    // leaves 0.
    if (!ads) {
      int price = c->objects[id].value;
      if (Coins().Value() < price) return false;
      Coins().SetValue(Coins().Value() - price);
    }
    // GameEnd reads this flag to decide whether the car is priced from its own value or from the
    // last reward.
    FreeTry().SetValue(ads);
    ObjectId().SetValue(id);
  }
  LoadObject(id);
  OnObjectLoad.Raise();
  return true;
}

// Replaces the car in play. The old car and views go first, before the id is checked, so an
// unknown id leaves the garage empty. The stored ObjectId is not touched here; BuyObject writes it
// before calling.
void Manager::LoadObject(int id) {
  State& s = S();
  gm::Ref<gm::SceneObject> car;
  if (s.repairableObject) car = &s.repairableObject->sceneObject();
  Discard(car);
  Discard(s.viewsContainer);
  s.repairableObject.Reset();
  Manager* m = Instance();
  // The slots refer to transforms inside the views container that was just discarded.
  if (m) m->_views = {};

  Gearmend::Config* c = Config();
  if (!c || id < 0 || id >= static_cast<int>(c->objects.size())) {
    gm::Console::Error("Manager: car " + std::to_string(id) + " is not in the catalogue");
    return;
  }
  const Gearmend::ObjectData& data = c->objects[id];
  gm::SceneObject* object = gm::Resources::Instantiate(data.ObjectPath());
  if (object) {
    s.repairableObject = object->GetComponent<Gearmend::RepairableObject>();
    if (!s.repairableObject)
      gm::Console::Error("Manager: '" + data.ObjectPath() + "' is not a repairable car");
  }
  gm::SceneObject* views = gm::Resources::Instantiate(data.ViewsPath());
  s.viewsContainer = views;
  // Otherwise FollowCamera would keep showing inaccuracy spots instead of the new car's stage
  // view.
  s.inaccuracyFocus = false;
  if (m && views)
    for (int i = 0; i < ViewCount && i < views->ChildCount(); ++i)
      m->_views[i] = &views->Child(i)->transform();
  // Both calls raise events, so they come after the new car and its views are stored and listeners
  // can find them.
  SetStage(0);
  SetPhase(0);
  if (m && s.camera && s.camera->transform)
    if (gm::Transform* view = m->Viewpoint(Stage())) {
      // Jumps to the first view at once; FollowCamera would otherwise glide there from wherever
      // the last car left the camera.
      s.camera->transform->SetPosition(view->position());
      s.camera->transform->SetRotation(view->rotation());
    }
  // SetPhase clears this flag only for phases above 1, so the move to phase 0 does not do it.
  Fixing = false;
}

// Turns the precision, a fraction from 0 to 1, into coins, offers, experience and stars, and
// updates the car's records. Nothing is paid here: the reward stays in State until SellObject.
void Manager::GameEnd(float precision) {
  State& s = S();
  Gearmend::ObjectData* data = ObjectData();
  if (!data) {
    gm::Console::Error("Manager: GameEnd without a car");
    return;
  }
  if (Manager* m = Instance(); m && m->dimmer) m->dimmer->Hide();

  // Percentages are rounded up, so 0.971 counts as 98. Anything above 98 is treated as perfect,
  // and precision is raised to 1 to match, which also affects the record and the event.
  s.intPrecision = gm::Mathf::CeilToInt(precision * 100.0f);
  if (s.intPrecision > 98) {
    s.intPrecision = 100;
    precision = 1;
  }

  const auto& t = IntPrecisionThresholds();
  const float takings = static_cast<float>(data->takings);
  int parts = 0;
  // Each band between two thresholds pays its share in proportion to how far it is filled. With
  // limits 75, 90 and 98, takings of 1000 and 80 percent, the first band pays 100 and the second a
  // third of 200, cut to 66, so parts is 166. The thresholds must rise strictly and stay between 0
  // and 100, or a width would not be positive.
  for (int i = 0; i < 4; ++i) {
    int lower = i == 0 ? 0 : t[i - 1];
    int width = (i < 3 ? t[i] : 100) - lower;
    float share =
        static_cast<float>(std::clamp(s.intPrecision - lower, 0, width)) / static_cast<float>(width);
    parts += static_cast<int>(share * kCoinFactors[i] * takings);
  }
  int measured = 0;
  {
    // The price to pay on a video car and the car's records are one change.
    gm::PreferenceStore::Transaction result;
    int price = gm::Mathf::RoundToInt(static_cast<float>(data->value + parts) * Earnings().Factor());
    // A video car takes the price of the last car that was not one, and leaves that stored price
    // unchanged.
    if (FreeTry().Value())
      price = LastReward().Value();
    else
      LastReward().SetValue(price);

    // One offer is drawn to get 7.5 to 10 percent on top of the price. The other offers add up to
    // 2.5 percent when the first offer was drawn, and up to 10 percent otherwise. For a price of
    // 1000 the drawn one lies between 1075 and 1100.
    int best = gm::Random::Range(0, 3);
    for (int i = 0; i < 3; ++i) {
      float factor = i == best   ? gm::Random::Range(1.075f, 1.1f)
                     : best != 0 ? gm::Random::Range(1.0f, 1.1f)
                                 : gm::Random::Range(1.0f, 1.025f);
      s.reward.offers[i] = gm::Mathf::RoundToInt(static_cast<float>(price) * factor);
    }
    // Experience starts above a precision of 0.714 and reaches 1000 at 1; halfway, at 0.857, it is
    // 500.
    s.reward.exp = gm::Mathf::RoundToInt(gm::Mathf::Clamp01((precision - 0.714f) / 0.286f) * 1000.0f);
    s.reward.multiplier = gm::Random::value() > 0.5f ? 4 : 3;

    // Record, stars and power only ever go up here, so a poorer round does not lower them.
    if (precision > data->Record().Value()) data->Record().SetValue(precision);
    // Counts the thresholds reached: with 75, 90 and 98, a result of 90 gives two stars. Meeting a
    // limit exactly is enough.
    s.stars = 0;
    while (s.stars < 3 && s.intPrecision >= t[s.stars]) ++s.stars;
    if (data->Stars().Value() < s.stars) data->Stars().SetValue(s.stars);
    Gearmend::RepairableObject* car = RepairableObject();
    measured = car ? car->MeasuredPower : 0;
    if (data->Power().Value() < measured) data->Power().SetValue(measured);
  }
  OnGameComplete.Raise(precision, measured);
}

void Manager::SellObject(bool multiplied) {
  State& s = S();
  Gearmend::ObjectData* data = ObjectData();
  if (!data) {
    gm::Console::Error("Manager: SellObject without a car");
    return;
  }
  // Raised before anything is written, so listeners can still read the car, its id and the old
  // balance. RetrieveColor runs from here when a colour was lent.
  OnObjectSold.Raise();
  // Sent before the attempt counter goes up, so it carries the same number that GameStart
  // reported.
  Analytics::TrackGameEnd(ObjectId().Value(), data->Attempt().Value(), s.intPrecision, s.stars);
  bool unlocked = false;
  {
    // The pay, the experience, the counters, any tool it unlocks and the car leaving the garage are one
    // change: a crash part-way must neither pay without selling nor leave the sold car to be sold again.
    gm::PreferenceStore::Transaction sale;
    data->Attempt().SetValue(data->Attempt().Value() + 1);
    Coins().SetValue(Coins().Value() + (multiplied ? s.reward.CoinsMultiplied() : s.reward.Coins()));
    Exp().SetValue(Exp().Value() + (multiplied ? s.reward.ExpMultiplied() : s.reward.exp));
    GameCount().SetValue(GameCount().Value() + 1);

    Gearmend::Config* c = Config();
    // Index of the next tool's threshold. With 2 tools it is entry 0, and reaching it makes 3
    // tools and unlocks the dynamometer; entry 1 makes 4 and unlocks the drill. A sale adds one
    // tool at most, and past the end of the list nothing more is unlocked.
    int tool = ToolCount().Value() - 2;
    if (c && tool >= 0 && tool < static_cast<int>(c->toolThresholds.size()) &&
        GameCount().Value() >= c->toolThresholds[tool]) {
      ToolCount().SetValue(ToolCount().Value() + 1);
      if (ToolCount().Value() == 4) DrillUnlocked().SetValue(true);
      if (ToolCount().Value() == 3) DynamometerUnlocked().SetValue(true);
      unlocked = true;
    }

    // From here ObjectData() returns null, so the data pointer taken above is the only way this
    // method still reaches the sold car's entry.
    ObjectId().SetValue(-1);
    WheelId().SetValue(-1);
  }
  // Kept outside the transaction so that listeners run after the whole sale has been written.
  if (unlocked) OnToolUnlock.Raise();
  gm::Ref<gm::SceneObject> car;
  if (s.repairableObject) car = &s.repairableObject->sceneObject();
  Discard(car);
  Discard(s.viewsContainer);
  s.repairableObject.Reset();
  if (Manager* m = Instance()) m->_views = {};

  int level = Level();
  // A level gained by the sale is only prepared here: the old garage is unloaded and the target
  // noted. The new garage comes in when LoadLevel picks up that target.
  if (s.levelId < level) {
    s.targetLevelId = level;
    Analytics::TrackLevelUp(level);
    if (IsGarageLoaded(s.levelId)) {
      gm::SceneManager::Get().UnloadSceneAsync(kFirstGarageScene + s.levelId);
      s.levelContainer.Reset();
    }
  }
  // The level-up event waits for the unused assets to be released. The target is checked again
  // then, because LoadLevel may have consumed it in the meantime.
  gm::Resources::UnloadUnusedAssets().OnCompleted([] {
    State& st = S();
    if (st.targetLevelId && *st.targetLevelId > st.levelId) OnLevelUp.Raise();
  });
}

// ---- scenes ----

void Manager::LoadLevel() {
  State& s = S();
  if (!s.targetLevelId) return;
  // Garages are loaded additively, so the previous one has to be removed or both would stay in the
  // scene together.
  if (IsGarageLoaded(s.levelId)) {
    gm::SceneManager::Get().UnloadSceneAsync(kFirstGarageScene + s.levelId);
    s.levelContainer.Reset();
  }
  s.levelId = *s.targetLevelId;
  s.targetLevelId.reset();
  // The callback captures this copy, so it acts on the level this load was started for even if
  // State has moved on by then.
  int levelId = s.levelId;
  int buildIndex = kFirstGarageScene + levelId;
  gm::SceneManager::Get()
      .LoadSceneAsync(buildIndex, gm::LoadSceneMode::Additive)
      .OnCompleted([buildIndex, levelId] {
        State& st = S();
        gm::Scene scene = gm::SceneManager::Get().GetSceneByBuildIndex(buildIndex);
        if (!scene.IsValid()) return;  // not registered; the load has logged it
        auto roots = scene.GetRootObjects();
        st.levelContainer = roots.empty() ? nullptr : roots.front();
        gm::SceneManager::Get().SetActiveScene(scene);
        // Garages 2 and 3 use the dynamometer camera mode too; UnloadDynamometer applies the same
        // test when it goes back.
        if (st.camera) st.camera->SetDynamometerMode(levelId == 2 || levelId == 3);
      });
}

void Manager::LoadDynamometer() {
  State& s = S();
  // The garage is only switched off, not unloaded, so UnloadDynamometer can bring it back without
  // loading it again.
  if (s.levelContainer) s.levelContainer->SetActive(false);
  s.cameraBlocked = false;
  if (Gearmend::RepairableObject* car = RepairableObject()) car->SetDynamometerMode(true);
  if (s.camera) s.camera->SetDynamometerMode(true);
  // GetSettings reads the current stage, so the stage is set before the camera is placed at its
  // view. The jump happens while the fader covers the screen.
  SetStage(0);
  Manager* m = Instance();
  gm::Vector3 position;
  gm::Quaternion rotation;
  float fieldOfView = 0;
  if (m && s.camera && s.camera->transform && m->GetSettings(position, rotation, fieldOfView)) {
    s.camera->transform->SetPosition(position);
    s.camera->transform->SetRotation(rotation);
    s.camera->FOV(fieldOfView);
  }
  gm::SceneManager::Get().LoadSceneAsync(kDynamometerScene, gm::LoadSceneMode::Additive).OnCompleted([] {
    gm::Scene scene = gm::SceneManager::Get().GetSceneByBuildIndex(kDynamometerScene);
    if (scene.IsValid()) gm::SceneManager::Get().SetActiveScene(scene);
    // The fader lifts only once the load has finished, so the change of scene stays hidden.
    if (Manager* mm = Instance(); mm && mm->dimmer) mm->dimmer->Hide();
    OnDynamometerLoad.Raise();
  });
}

void Manager::UnloadDynamometer() {
  State& s = S();
  if (s.levelContainer) s.levelContainer->SetActive(true);
  if (Gearmend::RepairableObject* car = RepairableObject()) car->SetDynamometerMode(false);
  if (s.camera) s.camera->SetDynamometerMode(s.levelId == 2 || s.levelId == 3);
  gm::SceneManager::Get().UnloadSceneAsync(kDynamometerScene).OnCompleted([] {
    // The level is read when the unload completes rather than when it was requested, so the garage
    // current at that moment becomes the active scene.
    gm::Scene garage = gm::SceneManager::Get().GetSceneByBuildIndex(kFirstGarageScene + S().levelId);
    if (garage.IsValid()) gm::SceneManager::Get().SetActiveScene(garage);
    OnDynamometerUnload.Raise();
  });
}

void Manager::DynamometerFinished() {
  Manager* m = Instance();
  if (m && m->dimmer)
    m->dimmer->Show(Near(), [] { UnloadDynamometer(); });
  else
    UnloadDynamometer();
}

// ---- colours ----

void Manager::SetColor(int id) {
  Gearmend::Config* c = Config();
  if (!c || id < 0 || id >= static_cast<int>(c->Colors().size())) {
    gm::Console::Error("Manager: colour " + std::to_string(id) + " is not in the catalogue");
    return;
  }
  S().colorId = id;
  OnColorChange.Raise(c->Colors()[id]);
}

// Applies a colour until the current car is sold. Only an owned colour is remembered, so lending
// two colours in a row still returns to the owned one.
void Manager::SetColorForOneCar(int id, bool newRental) {
  State& s = S();
  // A lent colour is never the one to return to.
  if (Gearmend::ColorContainer* current = Color(); current && current->Owned()) s.previousColorId = s.colorId;
  SetColor(id);
  if (newRental) OnColorRented.Raise();
  // Removing before adding keeps a single registration when several colours are lent for one car.
  OnObjectSold.Remove(&Manager::RetrieveColor);
  OnObjectSold.Add(&Manager::RetrieveColor);
}

void Manager::RetrieveColor() {
  // The listener takes itself off so that later sales leave the player's colour alone.
  OnObjectSold.Remove(&Manager::RetrieveColor);
  SetColor(S().previousColorId);
}

// ---- quality control ----

bool Manager::IsQualityControlAvailable() {
  Gearmend::RepairableObject* car = RepairableObject();
  // Control is refused while a fix or another control is under way, and until two cars have been
  // sold. Because QualityControl stays set until the player answers, a second call in between
  // returns false.
  if (Fixing || QualityControl || GameCount().Value() < 2 || !Services::VideoEnabled || !car) return false;
  car->UpdateInaccuracies();
  QualityControl = !car->inaccuracies.empty();
  if (QualityControl) OnQualityControl.Raise();
  return QualityControl;
}

void Manager::ShowInaccuracy() {
  S().inaccuracyWanted = true;
  Manager* m = Instance();
  if (m && m->dimmer)
    m->dimmer->Execute(Near(), [] { DimmerCoverage(); });
  else
    DimmerCoverage();
}

void Manager::DimmerCoverage() {
  if (!S().inaccuracyWanted) return;
  S().inaccuracyFocus = true;
  SetInaccuracy(0);
  // SetInaccuracy has moved the near plane to 1, so the fader is placed again with the new
  // distance.
  if (Manager* m = Instance(); m && m->dimmer) m->dimmer->Place(Near());
}

int Manager::Inaccuracy() {
  return S().inaccuracy;
}

// Shows one spot and wraps at both ends: with three spots, 3 goes to 0 and -1 goes to 2.
// NextInaccuracy depends on this wrap when it adds 1.
void Manager::SetInaccuracy(int value) {
  State& s = S();
  Gearmend::RepairableObject* car = RepairableObject();
  int count = car ? static_cast<int>(car->inaccuracies.size()) : 0;
  if (count == 0) return;  // nothing to focus on
  if (value < 0) value = count - 1;
  s.inaccuracyTick = gm::Time::time();
  s.inaccuracySpeed = 0.2f;
  s.inaccuracy = value < count ? value : 0;
  if (!s.camera || !s.camera->transform) return;
  gm::Vector3 spot = car->inaccuracies[s.inaccuracy];
  gm::Vector3 origin = car->transform().position();
  gm::Vector3 away = gm::Vectors::Normalize(spot - origin);
  // A spot exactly at the car's origin has no direction, so straight up is used.
  if (away == gm::Vector3(0, 0, 0)) away = gm::Vector3(0, 1, 0);
  // The camera stands 3 units beyond the spot on the line from the car's origin. With the origin
  // at zero and a spot at (0, 0, 2), it goes to (0, 0, 5) and looks back.
  s.camera->transform->SetPosition(spot + 3.0f * away);
  s.camera->transform->LookAt(origin);
  s.camera->SetNear(1);
  s.camera->FOV(60);
}

void Manager::NextInaccuracy() {
  if (S().inaccuracyFocus) SetInaccuracy(Inaccuracy() + 1);
}

void Manager::HideInaccuracy() {
  State& s = S();
  s.inaccuracyFocus = false;
  Gearmend::RepairableObject* car = RepairableObject();
  if (car && s.inaccuracy >= 0 && s.inaccuracy < static_cast<int>(car->inaccuracies.size())) {
    gm::Vector3 p = car->inaccuracies[s.inaccuracy];
    // Chooses the stage from the spot's quadrant, so that the camera returns to the side just
    // shown. A spot at x = 1, z = -2 gives stage 3. Stage 2 is never chosen, so the roof rule in
    // SetStage does not apply.
    SetStage(p.x <= 0 ? (p.z >= 0 ? 0 : 1) : (p.z < 0 ? 3 : 4));
  }
  if (s.camera) s.camera->SetNear(s.camera->DefaultNear());
  // In phase 4 FollowCamera moves only while this flag is set, so without it the camera would stay
  // at the spot.
  CameraAnimating = true;
  // A fade still on its way to the first spot (a quick Continue) must not take the spots' view up once
  // covered; the fader itself may already serve the next cut (the dynamometer's).
  s.inaccuracyWanted = false;
  if (Manager* m = Instance(); m && m->dimmer) m->dimmer->Place(Near());
}

void Manager::FixDemanded() {
  HideInaccuracy();
  SetPhase(0);
  // Set after the phase change and kept through phases 0 and 1; SetPhase clears it on the way to
  // phase 2 or later. Until then IsQualityControlAvailable refuses another control.
  Fixing = true;
  QualityControl = false;
  OnFixBegin.Raise();
}

void Manager::FixDeclined() {
  HideInaccuracy();
  QualityControl = false;
}

// ---- the picture ----

void Manager::SetScreenshotState(bool active) {
  State& s = S();
  Manager* m = Instance();
  // Both transforms are needed: the preview is moved in one case and hung back under the main
  // camera in the other.
  if (!s.camera || !s.camera->previewTransform || !s.camera->transform) return;
  gm::Transform& preview = *s.camera->previewTransform;
  if (active) {
    if (gm::Transform* view = m ? m->Viewpoint(4) : nullptr) {
      // Detached so that movement of the main camera does not shift the picture.
      preview.SetParent(nullptr, true);
      preview.SetPosition(view->position());
      preview.SetRotation(view->rotation());
    }
    Gearmend::ObjectData* data = ObjectData();
    float iconFov = data ? data->iconFov : 0;
    // A car's own icon field of view wins when it is above 0.01; otherwise the fov curve is read
    // at 1, the aspect of a square.
    s.camera->SetPreviewFOV(iconFov > 0.01f ? iconFov : (m ? m->fov.Evaluate(1) : s.camera->DefaultFOV()));
  } else {
    preview.SetParent(s.camera->transform.Get(), false);
    // The preview camera goes back to being the first child, which is where MainScene::Assemble
    // looks for it.
    preview.SetAsFirstSibling();
    preview.SetLocalPosition({0, 0, 0});
    preview.SetLocalRotation(gm::Rotation::Identity());
    s.camera->SetPreviewFOV(s.camera->DefaultFOV());
  }
}

void Manager::ScreenshotTaken() {
  if (Gearmend::ObjectData* data = ObjectData()) data->UpdateIcon();
  Gearmend::RepairableObject* car = RepairableObject();
  GameEnd(car ? car->Precision() : 0.0f);
}

// ---- small operations ----

void Manager::SetCrashTest() {
  OnTouchBlock.Raise();
}

void Manager::Vibrate() {
  State& s = S();
  if (!VibrationsEnabled().Value()) return;
  float now = gm::Time::time();
  // Limits the pulses to one per interval: after one at 2.00 seconds, a call at 2.10 is dropped
  // and one at 2.15 or shortly after goes through. Dropped calls do not move the tick, so steady
  // calling still vibrates.
  if (now - s.vibrationTick < kVibrationInterval) return;
  s.vibrationTick = now;
  Haptics::LightImpact();
}

// ---- the camera ----

float Manager::CameraSpeed() const {
  return Phase() < 4 ? 2.5f : 20.0f;
}

// Works out where the camera belongs now. Phase 2 uses the wheel tables, and other phases use the
// viewpoint of the current stage. On false the outputs are not set, so callers must not use them.
bool Manager::GetSettings(gm::Vector3& position, gm::Quaternion& rotation, float& fieldOfView) const {
  State& s = S();
  if (Phase() == 2) {
    Gearmend::RepairableObject* car = RepairableObject();
    if (!car) return false;
    int w = View();
    position = car->wheelPositions[w] + kWheelViewShifts[w];
    rotation = gm::Rotation::Euler(kWheelViewRotations[w]);
    fieldOfView = 60;
    return true;
  }
  gm::Transform* view = Viewpoint(Stage());
  if (!view) return false;
  position = view->position();
  rotation = view->rotation();
  fieldOfView = Stage() == 2 ? 100.0f : (s.camera ? s.camera->DefaultFOV() : 60.0f);
  return true;
}

void Manager::SetCameraStage() {
  State& s = S();
  // Checked again because this can run from a fade's callback, after the phase has changed or the
  // rig has gone.
  if (Phase() != 2 || !s.camera || !s.camera->transform) return;
  gm::Vector3 position;
  gm::Quaternion rotation;
  float fieldOfView = 0;
  if (!GetSettings(position, rotation, fieldOfView)) return;
  s.camera->transform->SetPosition(position);
  s.camera->transform->SetRotation(rotation);
  s.camera->FOV(fieldOfView);
}

void Manager::FollowCamera() {
  State& s = S();
  // Without a view, as after a sale, there is nowhere to go, and the flag is cleared so that
  // nobody waits for a movement.
  if (!Viewpoint(Stage())) {
    CameraAnimating = false;
    return;
  }
  if (s.inaccuracyFocus) {
    FocusInaccuracy();
    return;
  }
  if (s.cameraBlocked || (Phase() == 4 && !CameraAnimating) || !s.camera || !s.camera->transform) return;
  gm::Vector3 target;
  gm::Quaternion rotation;
  float fieldOfView = 0;
  if (!GetSettings(target, rotation, fieldOfView)) return;
  gm::Transform& t = *s.camera->transform;
  gm::Vector3 position = t.position();
  gm::Vector3 d = position - target;
  // Within 0.01 units the movement counts as finished. Comparing squares avoids a square root.
  if (gm::Vectors::SqrMagnitude(d) < 0.01f * 0.01f) {
    CameraAnimating = false;
    return;
  }
  CameraAnimating = true;
  // The sign of x tells the two sides of the car apart. While the fader is busy the method leaves
  // early, so one cut is not requested again on each frame; SetCameraStage then places the camera
  // for the stage current at that time.
  if (Phase() == 2 && gm::Mathf::Sign(position.x) != gm::Mathf::Sign(target.x)) {
    // Gliding would pass through the car: cut instead.
    if (dimmer && dimmer->IsActive()) return;
    if (dimmer)
      dimmer->Execute(Near(), [] {
        if (Manager* m = Instance()) m->SetCameraStage();
      });
    else
      SetCameraStage();
    return;
  }
  // The camera covers this part of the remaining way, so it slows down as it arrives. At 60 frames
  // a second the speed of 2.5 gives about 0.04 per frame. The clamp stops a long frame from
  // overshooting: 0.1 seconds at speed 20 would give 2.
  float k = gm::Mathf::Clamp01(gm::Time::deltaTime() * CameraSpeed());
  t.SetPosition(gm::Vectors::Lerp(position, target, k));
  t.SetRotation(gm::Rotation::Lerp(t.rotation(), rotation, k));
  s.camera->FOV(gm::Mathf::Lerp(s.camera->FOV(), fieldOfView, k));
}

void Manager::FocusInaccuracy() {
  State& s = S();
  Gearmend::RepairableObject* car = RepairableObject();
  int count = car ? static_cast<int>(car->inaccuracies.size()) : 0;
  float now = gm::Time::time();
  // A spot stays for three seconds and is then changed under a fade. The activity check keeps a
  // running fade from being started again, and a single spot is not cycled.
  if (count > 1 && now - s.inaccuracyTick >= 3.0f && !(dimmer && dimmer->IsActive())) {
    if (dimmer)
      dimmer->Execute(Near(), [] {
        if (Manager* m = Instance()) m->NextInaccuracy();
      });
    else
      NextInaccuracy();
  }
  // The drift towards the car starts at 0.2 units a second and fades gradually, to roughly 0.16
  // after one second; SetInaccuracy restores it for each spot.
  s.inaccuracySpeed = gm::Mathf::Lerp(s.inaccuracySpeed, 0, gm::Time::deltaTime() * 0.25f);
  if (s.camera && s.camera->transform) {
    gm::Transform& t = *s.camera->transform;
    t.SetPosition(t.position() + t.forward() * (s.inaccuracySpeed * gm::Time::deltaTime()));
  }
}

}  // namespace Gearmend
