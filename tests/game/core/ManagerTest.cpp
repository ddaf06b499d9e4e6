#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CarTestKit.h"
#include "GameFixture.h"
#include "game/core/CameraContainer.h"
#include "game/core/ColorContainer.h"
#include "game/core/Dimmer.h"
#include "game/core/Haptics.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "game/core/Parameter.h"
#include "game/core/RepairableObject.h"
#include "game/core/Reward.h"
#include "game/core/Services.h"
#include "platform/core/Console.h"
#include "platform/core/Time.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/SceneManager.h"

namespace Gearmend::test {
namespace {

using Store = gm::PreferenceStore;

// Records every state event of the manager, in order, as text.
struct EventLog {
  std::vector<std::string> lines;
  // Subscribes in the running engine (a new engine starts with empty events).
  void Attach() {
    Manager::OnStageChange.Subscribe([this](int s) { lines.push_back("stage " + std::to_string(s)); });
    Manager::OnPhaseEnded.Subscribe([this](int p) { lines.push_back("ended " + std::to_string(p)); });
    Manager::OnPhaseChange.Subscribe([this](int p) { lines.push_back("phase " + std::to_string(p)); });
    Manager::OnObjectLoad.Subscribe([this] { lines.push_back("load"); });
    Manager::OnColorChange.Subscribe(
        [this](const ColorContainer&) { lines.push_back("color " + std::to_string(Manager::ColorID())); });
    Manager::OnColorRented.Subscribe([this] { lines.push_back("rented"); });
    Manager::OnGameComplete.Subscribe([this](float, int) { lines.push_back("complete"); });
    Manager::OnToolUnlock.Subscribe([this] { lines.push_back("tool"); });
    Manager::OnLevelUp.Subscribe([this] { lines.push_back("level up"); });
    Manager::OnDynamometerLoad.Subscribe([this] { lines.push_back("dyno load"); });
    Manager::OnDynamometerUnload.Subscribe([this] { lines.push_back("dyno unload"); });
  }
  void Clear() { lines.clear(); }
};

using Strings = std::vector<std::string>;

class ManagerTest : public GameFixture {
 protected:
  // Starts with car id loaded and the events recorded from then on.
  void Start(int carId = 0) {
    if (carId != 0) Store::Instance().SetInt("object_id", carId);
    log.Attach();
    manager = StartManager();
    ASSERT_NE(manager, nullptr);
    log.Clear();
  }
  Manager* manager = nullptr;
  EventLog log;
};

TEST_F(ManagerTest, AFreshInstallStartsWithCarZeroWithoutWriting) {
  Start();
  ASSERT_NE(Manager::RepairableObject(), nullptr);
  EXPECT_EQ(Manager::ObjectData()->name, "alpha");
  EXPECT_EQ(Manager::Stage(), 0);
  EXPECT_EQ(Manager::Phase(), 0);
  EXPECT_EQ(Manager::Coins().Value(), 0);
  EXPECT_EQ(gm::Engine::Current()->targetFrameRate(), 60);
  EXPECT_EQ(Manager::IntPrecisionThresholds(), (std::array<int, 3>{75, 90, 98}));
  // The camera stands at viewpoint 0 at once, with the field of view of the screen's aspect (1920 / 1080).
  ASSERT_NE(Manager::Camera(), nullptr);
  EXPECT_EQ(Manager::Camera()->transform->position(), manager->Viewpoint(0)->position());
  EXPECT_NEAR(Manager::Camera()->DefaultFOV(), 50 + 20 * (1920.0f / 1080 - 1), 1e-3f);
  Frames(3);
  // The garage of level 0 has loaded additively and is the active scene.
  gm::Scene garage = gm::SceneManager::Get().GetSceneByBuildIndex(2);
  ASSERT_TRUE(garage.IsValid());
  EXPECT_EQ(gm::SceneManager::Get().GetActiveScene(), garage);
  EXPECT_TRUE(Prefs().empty());
}

TEST_F(ManagerTest, StartUpLoadsTheStoredCarAndTheGarageOfTheLevel) {
  Store::Instance().SetInt("exp", 2600);  // level 2
  Start(2);
  EXPECT_EQ(Manager::ObjectData()->name, "charlie");
  EXPECT_EQ(Manager::Level(), 2);
  Frames(2);
  EXPECT_TRUE(gm::SceneManager::Get().GetSceneByBuildIndex(4).IsValid());
  EXPECT_FALSE(gm::SceneManager::Get().GetSceneByBuildIndex(2).IsValid());
}

TEST_F(ManagerTest, AStoredCarMissingFromTheCatalogueLeavesTheGarageEmpty) {
  Store::Instance().SetInt("object_id", 17);
  int errors = 0;
  int listener = gm::Console::AddListener(
      [&](gm::LogLevel level, const std::string&) { errors += level == gm::LogLevel::Error; });
  Start(17);
  gm::Console::RemoveListener(listener);
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(Manager::RepairableObject(), nullptr);
  EXPECT_EQ(Manager::ObjectData(), nullptr);
  EXPECT_EQ(Manager::ObjectId().Value(), -1);
}

// A sold car leaves the garage empty on purpose: no error, and the camera, with no viewpoints, is at rest.
TEST_F(ManagerTest, AnEmptyGarageStartsWithoutAnErrorAndTheCameraAtRest) {
  int errors = 0;
  int listener = gm::Console::AddListener(
      [&](gm::LogLevel level, const std::string&) { errors += level == gm::LogLevel::Error; });
  Start(-1);
  Frames(3);
  gm::Console::RemoveListener(listener);
  EXPECT_EQ(errors, 0);
  EXPECT_EQ(Manager::RepairableObject(), nullptr);
  EXPECT_FALSE(Manager::CameraAnimating);
}

// A catalogue car whose model cannot be made: the car it replaces is gone at once, not at the frame's end.
TEST_F(ManagerTest, ACarWithoutAModelLeavesNoCarBehind) {
  ObjectData ghost;
  ghost.name = "ghost";
  config->objects.push_back(ghost);
  Start();
  ASSERT_NE(Manager::RepairableObject(), nullptr);
  Manager::LoadObject(static_cast<int>(config->objects.size()) - 1);
  EXPECT_EQ(Manager::RepairableObject(), nullptr);
}

TEST_F(ManagerTest, LockedPhasesAreSkipped) {
  struct Case {
    int car;
    bool drill, dyno;
    int landing;
  };
  // Car 3 ("delta") takes no part in the wheel phase.
  const std::vector<Case> cases = {{0, false, false, 4}, {0, false, true, 3}, {0, true, false, 2},
                                   {0, true, true, 2},   {3, true, true, 3},  {3, true, false, 4}};
  Start();
  for (const Case& c : cases) {
    Manager::DrillUnlocked().SetValue(c.drill);
    Manager::DynamometerUnlocked().SetValue(c.dyno);
    Manager::LoadObject(c.car);
    Manager::SetPhase(1);
    log.Clear();
    Manager::SetPhase(Manager::Phase() + 1);
    EXPECT_EQ(Manager::Phase(), c.landing);
    // Only the first two entries are the phase events; landing on 3 or 4 starts the dynamometer or picture.
    ASSERT_GE(log.lines.size(), 2u);
    EXPECT_EQ(Strings(log.lines.begin(), log.lines.begin() + 2),
              (Strings{"ended 1", "phase " + std::to_string(c.landing)}))
        << c.car << c.drill << c.dyno;
    Frames(2);
  }
  EXPECT_EQ(Manager::IsToolAvailable(0), true);
  EXPECT_EQ(Manager::IsToolAvailable(2), true);
  EXPECT_EQ(Manager::IsToolAvailable(3), false);
}

TEST_F(ManagerTest, WritingThePhaseAgainOnlyAnnouncesIt) {
  Start();
  Manager::Fixing = true;
  Manager::SetPhase(1);
  EXPECT_TRUE(Manager::Fixing);
  log.Clear();
  Manager::SetPhase(1);
  EXPECT_EQ(log.lines, Strings{"phase 1"});
  // Leaving painting upwards ends a fixing pass; a write past the end lands on the finished car.
  Manager::SetPhase(9);
  EXPECT_EQ(Manager::Phase(), 4);
  EXPECT_FALSE(Manager::Fixing);
}

TEST_F(ManagerTest, StagesWrapAndPaintingSkipsAMissingRoof) {
  Start();
  struct Case {
    int write, expected;
  };
  for (Case c : {Case{5, 0}, Case{-1, 4}, Case{7, 2}, Case{-6, 4}, Case{12, 2}, Case{3, 3}}) {
    log.Clear();
    Manager::SetStage(c.write);
    EXPECT_EQ(Manager::Stage(), c.expected) << c.write;
    EXPECT_EQ(log.lines, Strings{"stage " + std::to_string(c.expected)});
  }

  struct Step {
    int car, phase, from, delta, expected;
  };
  const std::vector<Step> steps = {
      {2, 1, 1, +1, 3}, {2, 1, 3, -1, 1}, {2, 0, 1, +1, 2},  // charlie has no roof to paint
      {0, 1, 1, +1, 2}, {0, 1, 3, -1, 2},                    // alpha paints its roof
  };
  for (const Step& s : steps) {
    Manager::LoadObject(s.car);
    Manager::SetPhase(s.phase);
    Manager::SetStage(s.from);
    Manager::SetStage(Manager::Stage() + s.delta);
    EXPECT_EQ(Manager::Stage(), s.expected) << s.car << " " << s.phase << " " << s.from;
  }
  // Writing the same stage still announces it and restarts the stage clock.
  Frames(10);
  EXPECT_GT(Manager::StageTime(), 0.1f);
  log.Clear();
  Manager::SetStage(Manager::Stage());
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_FLOAT_EQ(Manager::StageTime(), 0);
  EXPECT_EQ(Manager::View(), 2);
}

TEST_F(ManagerTest, BuyingNeedsTheCoinsAndChangesNothingWithout) {
  Start();
  Manager::Coins().SetValue(99);
  auto before = Prefs();
  Manager::BuyObject(1, false);  // bravo costs 100
  Manager::BuyObject(42, true);  // not in the catalogue
  EXPECT_EQ(Manager::Coins().Value(), 99);
  EXPECT_EQ(Manager::ObjectId().Value(), 0);
  EXPECT_EQ(Manager::ObjectData()->name, "alpha");
  EXPECT_TRUE(log.lines.empty());
  auto after = Prefs();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].value, before[i].value) << after[i].key;

  Manager::Coins().SetValue(150);
  Manager::SetStage(3);
  Manager::SetPhase(1);
  log.Clear();
  Manager::BuyObject(1, false);
  EXPECT_EQ(Manager::Coins().Value(), 50);
  EXPECT_EQ(Manager::ObjectId().Value(), 1);
  EXPECT_FALSE(Manager::FreeTry().Value());
  EXPECT_EQ(Manager::ObjectData()->name, "bravo");
  EXPECT_EQ(log.lines, (Strings{"stage 0", "ended 1", "phase 0", "load"}));

  Manager::BuyObject(3, true);  // by video: free
  EXPECT_EQ(Manager::Coins().Value(), 50);
  EXPECT_TRUE(Manager::FreeTry().Value());
  EXPECT_EQ(Manager::ObjectId().Value(), 3);
  // The previous car leaves play at once.
  Frames(1);
  EXPECT_EQ(gm::SceneObject::Find("car")->GetComponent<RepairableObject>(), Manager::RepairableObject());
}

TEST_F(ManagerTest, ALentColourIsGivenBackAtTheSale) {
  Start();
  Manager::SetColor(1);
  Manager::SetColorForOneCar(3);  // metallic, not owned
  EXPECT_EQ(Manager::ColorID(), 3);
  Manager::SetColorForOneCar(4);  // lending again: the colour to return to stays the owned one
  EXPECT_EQ(log.lines, (Strings{"color 1", "color 3", "rented", "color 4", "rented"}));
  EXPECT_EQ(Manager::OnObjectSold.Count(), 1u);

  Manager::GameEnd(0.9f);
  Manager::SellObject(false);
  EXPECT_EQ(Manager::ColorID(), 1);
  EXPECT_EQ(Manager::OnObjectSold.Count(), 0u);

  // Once given back, a later sale leaves the choice alone.
  Manager::BuyObject(0, true);
  Manager::SetColor(2);
  Manager::GameEnd(0.9f);
  Manager::SellObject(false);
  EXPECT_EQ(Manager::ColorID(), 2);
}

TEST_F(ManagerTest, VibrationIsRateLimited) {
  Start();
  Frames(12);  // 0.2 s in
  Manager::Vibrate();
  EXPECT_EQ(Haptics::PulseCount(), 1);
  Frames(6);  // 0.1 s later
  Manager::Vibrate();
  EXPECT_EQ(Haptics::PulseCount(), 1);
  Frames(4);  // just over 0.15 s after the pulse
  Manager::Vibrate();
  EXPECT_EQ(Haptics::PulseCount(), 2);
  Manager::VibrationsEnabled().SetValue(false);
  Frames(30);
  Manager::Vibrate();
  EXPECT_EQ(Haptics::PulseCount(), 2);
}

// The box car, untouched, has missed spots everywhere: what decides is the rest.
TEST_F(ManagerTest, QualityControlIsOfferedOnlyWhenItCanRun) {
  RegisterTestCar("box", TestCar{});
  ObjectData box;
  box.name = "box";
  config->objects.push_back(box);
  Start(4);
  ASSERT_NE(Manager::RepairableObject(), nullptr);
  Manager::SetPhase(1);
  int opened = 0;
  Manager::OnQualityControl.Subscribe([&] { ++opened; });
  struct Case {
    const char* name;
    int games;
    bool video, fixing, open, offered;
  };
  for (const Case& c :
       {Case{"fewer than two games", 1, true, false, false, false},
        Case{"no video", 2, false, false, false, false}, Case{"while fixing", 2, true, true, false, false},
        Case{"already open", 2, true, false, true, false}, Case{"offered", 2, true, false, false, true}}) {
    SCOPED_TRACE(c.name);
    Manager::GameCount().SetValue(c.games);
    Services::VideoEnabled = c.video;
    Manager::Fixing = c.fixing;
    Manager::QualityControl = c.open;
    const int before = opened;
    EXPECT_EQ(Manager::IsQualityControlAvailable(), c.offered);
    EXPECT_EQ(opened - before, c.offered ? 1 : 0);
    if (c.offered) {
      EXPECT_TRUE(Manager::QualityControl);
      EXPECT_FALSE(Manager::RepairableObject()->inaccuracies.empty());
    }
  }
  // A car without a missed spot opens nothing.
  Manager::Fixing = Manager::QualityControl = false;
  Manager::LoadObject(0);
  EXPECT_FALSE(Manager::IsQualityControlAvailable());
  EXPECT_FALSE(Manager::QualityControl);
  EXPECT_EQ(opened, 1);
}

TEST_F(ManagerTest, MissedSpotsAreShownOneAfterAnother) {
  Start();
  RepairableObject* car = Manager::RepairableObject();
  car->inaccuracies = {{1, 1, 2}, {-1, 0.5f, -2}};
  Manager::ShowInaccuracy();
  Frames(1);
  EXPECT_EQ(Manager::Inaccuracy(), 0);  // not yet covered
  Frames(20);                           // past half of the half-second fade
  auto* rig = Manager::Camera();
  // Three units out from the spot, looking at the car's origin, drifting slowly towards it.
  gm::Vector3 spot = car->inaccuracies[0];
  gm::Vector3 camera = rig->transform->position();
  EXPECT_NEAR(glm::dot(glm::normalize(camera), glm::normalize(spot)), 1, 1e-4f);
  EXPECT_GT(glm::distance(camera, spot), 2.95f);
  EXPECT_LE(glm::distance(camera, spot), 3.0f);
  EXPECT_NEAR(glm::dot(rig->transform->forward(), -glm::normalize(camera)), 1, 1e-4f);
  EXPECT_EQ(rig->Near(), 1.0f);
  EXPECT_EQ(rig->FOV(), 60.0f);
  // The drift starts at 0.2 units a second and eases off by a quarter a second: about 0.175 in a second.
  Frames(60);
  const gm::Vector3 drifted = rig->transform->position();
  EXPECT_NEAR(glm::distance(camera, spot) - glm::distance(drifted, spot), 0.175f, 0.01f);
  EXPECT_NEAR(glm::dot(glm::normalize(drifted - camera), rig->transform->forward()), 1, 1e-3f);
  Frames(60 * 2 + 30);  // three seconds on, the next spot is faded in
  EXPECT_EQ(Manager::Inaccuracy(), 1);

  int fixing = 0;
  Manager::OnFixBegin.Subscribe([&] { ++fixing; });
  Manager::SetPhase(1);
  Manager::QualityControl = true;
  Manager::FixDemanded();
  EXPECT_EQ(Manager::Stage(), 1);  // spot 1 lies at x <= 0, z < 0
  EXPECT_EQ(Manager::Phase(), 0);
  EXPECT_TRUE(Manager::Fixing);
  EXPECT_FALSE(Manager::QualityControl);
  EXPECT_EQ(rig->Near(), rig->DefaultNear());
  EXPECT_EQ(fixing, 1);

  // A scene without a fader cuts to the first spot at once.
  manager->dimmer = nullptr;
  Manager::ShowInaccuracy();
  EXPECT_EQ(Manager::Inaccuracy(), 0);
  EXPECT_NEAR(glm::distance(rig->transform->position(), car->inaccuracies[0]), 3, 1e-4f);
  EXPECT_EQ(rig->FOV(), 60.0f);
  // Out from the car's origin through the spot, also along an axis; a spot at the origin is seen from above.
  const gm::Vector3 origin = car->transform().position();
  struct Case {
    gm::Vector3 spot, camera;
  };
  for (const Case& c : {Case{origin + gm::Vector3(2, 0, 0), origin + gm::Vector3(5, 0, 0)},
                        Case{origin, origin + gm::Vector3(0, 3, 0)}}) {
    car->inaccuracies = {c.spot};
    Manager::ShowInaccuracy();
    EXPECT_LT(glm::distance(rig->transform->position(), c.camera), 1e-4f);
  }
}

// Continue pressed while the fade towards the first spot is still darkening: the spots' view is not taken
// up once the screen is covered, and no more cuts between spots darken the rest of the car.
TEST_F(ManagerTest, DecliningTheFixBeforeTheFadeCoversLeavesNoSpotsView) {
  Start();
  Manager::RepairableObject()->inaccuracies = {{1, 1, 2}, {-1, 0.5f, -2}};
  Manager::QualityControl = true;
  Manager::ShowInaccuracy();
  Frames(3);
  ASSERT_TRUE(manager->dimmer->IsActive());
  Manager::FixDeclined();
  bool darkened = false;
  for (int f = 0; f < 60 * 5; ++f) {
    Frames(1);
    darkened = darkened || (f > 30 && manager->dimmer->IsActive());
  }
  EXPECT_FALSE(darkened);
  EXPECT_EQ(Manager::Camera()->Near(), Manager::Camera()->DefaultNear());
}

TEST_F(ManagerTest, TheWorkedExampleOfASale) {
  Start(2);  // charlie: value 500, takings 1000
  std::vector<float> completed;
  Manager::OnGameComplete.Subscribe([&](float p, int) { completed.push_back(p); });
  Manager::GameEnd(0.95f);
  EXPECT_EQ(Manager::IntPrecision(), 95);
  EXPECT_EQ(Manager::LastReward().Value(), 987);
  Reward& r = Manager::Reward();
  EXPECT_EQ(r.exp, 825);
  EXPECT_EQ(Manager::Stars(), 2);
  EXPECT_TRUE(r.multiplier == 3 || r.multiplier == 4);
  int above = 0;
  for (int offer : r.offers) {
    EXPECT_GE(offer, 987);
    EXPECT_LE(offer, 1086);
    above += offer >= 1061;  // 987 * 1.075, rounded
  }
  EXPECT_GE(above, 1);
  EXPECT_EQ(Store::Instance().GetFloat("record_charlie", -1), 0.95f);
  EXPECT_EQ(Store::Instance().GetInt("stars_charlie", -1), 2);
  EXPECT_EQ(completed, std::vector<float>{0.95f});

  struct Case {
    float precision;
    int intPrecision, exp, stars, price;
  };
  for (Case c : {Case{0.985f, 100, 1000, 3, 1500}, Case{0.75f, 75, 126, 1, 600}, Case{0.7f, 70, 0, 0, 593}}) {
    Manager::GameEnd(c.precision);
    EXPECT_EQ(Manager::IntPrecision(), c.intPrecision) << c.precision;
    EXPECT_EQ(Manager::Reward().exp, c.exp) << c.precision;
    EXPECT_EQ(Manager::Stars(), c.stars) << c.precision;
    EXPECT_EQ(Manager::LastReward().Value(), c.price) << c.precision;
  }
  // A car obtained through a video earns what the last bought car earned.
  Manager::FreeTry().SetValue(true);
  Manager::GameEnd(0.985f);
  EXPECT_EQ(Manager::LastReward().Value(), 593);
  for (int offer : Manager::Reward().offers) EXPECT_LE(offer, 653);
}

TEST_F(ManagerTest, SalesPayUnlockToolsInOrderAndRaiseTheLevel) {
  Start(2);
  auto sell = [&](float precision) {
    Manager::GameEnd(precision);
    Manager::Reward().id = 0;
    int coins = Manager::Coins().Value() + Manager::Reward().Coins();
    Manager::SellObject(false);
    EXPECT_EQ(Manager::Coins().Value(), coins);
    EXPECT_EQ(Manager::ObjectId().Value(), -1);
    EXPECT_EQ(Manager::RepairableObject(), nullptr);
    Frames(2);
    Manager::BuyObject(2, true);
  };
  log.Clear();
  sell(0.8f);
  EXPECT_EQ(Manager::ToolCount().Value(), 2);
  sell(0.8f);  // game count 2 reaches the first threshold: the dynamometer
  EXPECT_EQ(Manager::ToolCount().Value(), 3);
  EXPECT_TRUE(Manager::DynamometerUnlocked().Value());
  EXPECT_FALSE(Manager::DrillUnlocked().Value());
  sell(0.8f);
  sell(0.8f);  // game count 4: the drill
  EXPECT_TRUE(Manager::DrillUnlocked().Value());
  sell(0.8f);  // nothing left to unlock
  EXPECT_EQ(Manager::ToolCount().Value(), 4);
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "tool"), 2);
  EXPECT_EQ(Store::Instance().GetInt("attempt_charlie", -1), 5);

  // Experience past two thresholds at once: one level-up to the higher level, garage 0 unloaded.
  log.Clear();
  Manager::Exp().SetValue(900);
  Manager::GameEnd(1.0f);
  Manager::Reward().exp = 1700;
  Manager::SellObject(false);
  EXPECT_EQ(Manager::Level(), 2);
  Frames(3);
  EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "level up"), 1);
  EXPECT_FALSE(gm::SceneManager::Get().GetSceneByBuildIndex(2).IsValid());
  Manager::LoadLevel();
  Frames(2);
  EXPECT_TRUE(gm::SceneManager::Get().GetSceneByBuildIndex(4).IsValid());
}

TEST_F(ManagerTest, TheDynamometerRunsInItsOwnScene) {
  Start();
  Manager::DynamometerUnlocked().SetValue(true);
  Frames(2);
  gm::Scene garage = gm::SceneManager::Get().GetSceneByBuildIndex(2);
  gm::SceneObject* garageRoot = garage.GetRootObjects().front();
  Manager::SetPhase(1);
  log.Clear();
  Manager::SetPhase(2);  // the drill is locked: on to the dynamometer
  EXPECT_EQ(Manager::Phase(), 3);
  Frames(60);
  EXPECT_EQ(log.lines, (Strings{"ended 1", "phase 3", "stage 0", "dyno load"}));
  EXPECT_FALSE(garageRoot->activeSelf());
  EXPECT_EQ(gm::SceneManager::Get().GetActiveScene().buildIndex(), 1);
  EXPECT_FALSE(manager->dimmer->IsActive());

  log.Clear();
  Manager::DynamometerFinished();
  Frames(60);
  EXPECT_EQ(log.lines, Strings{"dyno unload"});
  EXPECT_TRUE(garageRoot->activeSelf());
  EXPECT_FALSE(gm::SceneManager::Get().GetSceneByBuildIndex(1).IsValid());
  EXPECT_EQ(gm::SceneManager::Get().GetActiveScene(), garage);
}

// Going to the dynamometer the camera holds still while the screen darkens, then stands on the
// dynamometer's viewpoint, facing its way, at the default field of view.
TEST_F(ManagerTest, TheCameraHoldsStillWhileTheDynamometerFadesInThenStandsOnItsView) {
  Start();
  Manager::DynamometerUnlocked().SetValue(true);
  auto* rig = Manager::Camera();
  Manager::SetStage(2);  // the roof: a wide view from above
  Frames(300);
  ASSERT_NEAR(rig->FOV(), 100, 0.5f);
  const gm::Vector3 still = rig->transform->position();
  Manager::SetStage(1);  // a glide that the fade must not start
  Manager::SetPhase(3);
  ASSERT_EQ(Manager::Phase(), 3);
  int frames = 0;
  for (; Manager::Stage() != 0 && frames < 60; ++frames) {
    EXPECT_EQ(rig->transform->position(), still) << frames;
    Frames(1);
  }
  EXPECT_GT(frames, 5);
  Frames(60);
  gm::Transform* view = manager->Viewpoint(0);
  EXPECT_LT(glm::distance(rig->transform->position(), view->position()), 0.01f);
  EXPECT_NEAR(glm::dot(rig->transform->forward(), view->forward()), 1, 1e-4f);
  EXPECT_EQ(rig->FOV(), rig->DefaultFOV());
}

TEST_F(ManagerTest, OnlyTheFiveViewpointsExist) {
  Start();
  for (int i = 0; i < Manager::ViewCount; ++i) EXPECT_NE(manager->Viewpoint(i), nullptr) << i;
  EXPECT_EQ(manager->Viewpoint(-1), nullptr);
  EXPECT_EQ(manager->Viewpoint(Manager::ViewCount), nullptr);
}

TEST_F(ManagerTest, TheFinishedCarIsPicturedFromViewpointFour) {
  Start(2);  // charlie's picture uses a 35-degree view
  std::vector<float> previewFov;
  int completed = 0;
  Manager::OnGameComplete.Subscribe([&](float, int) {
    ++completed;
    previewFov.push_back(Manager::Camera()->PreviewFOV());
  });
  Manager::SetPhase(4);
  auto* rig = Manager::Camera();
  EXPECT_EQ(rig->previewTransform->parent(), nullptr);
  EXPECT_EQ(rig->previewTransform->position(), manager->Viewpoint(4)->position());
  EXPECT_EQ(rig->PreviewFOV(), 35.0f);
  Frames(3);  // drawn, written at the end of the frame, then its length seen unchanged a frame later
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(rig->previewTransform->parent(), rig->transform.Get());
  EXPECT_EQ(rig->previewTransform->GetSiblingIndex(), 0);
  EXPECT_EQ(rig->PreviewFOV(), rig->DefaultFOV());
}

TEST_F(ManagerTest, TheCameraGlidesToTheStageAndStopsInTheFinishedPhase) {
  Start();
  auto* rig = Manager::Camera();
  Manager::SetStage(1);
  Frames(1);
  EXPECT_TRUE(Manager::CameraAnimating);
  float before = glm::distance(rig->transform->position(), manager->Viewpoint(1)->position());
  Frames(5);
  EXPECT_LT(glm::distance(rig->transform->position(), manager->Viewpoint(1)->position()), before);
  Frames(300);
  EXPECT_FALSE(Manager::CameraAnimating);
  Manager::SetStage(2);  // the roof stage widens the view
  Frames(300);
  EXPECT_NEAR(rig->FOV(), 100, 0.5f);

  // The finished car: the camera keeps still until asked to glide, then glides eight times as fast as
  // while working and stops on the viewpoint.
  Manager::SetPhase(4);
  ASSERT_EQ(Manager::Phase(), 4);
  Frames(1);
  ASSERT_FALSE(Manager::CameraAnimating);
  const gm::Vector3 still = rig->transform->position();
  Manager::SetStage(3);
  Frames(30);
  EXPECT_EQ(rig->transform->position(), still);
  Manager::CameraAnimating = true;
  const float far = glm::distance(rig->transform->position(), manager->Viewpoint(3)->position());
  Frames(1);
  // A sixtieth of a second at 20 per second covers a third of the way (2.5 per second: a 24th).
  EXPECT_NEAR(glm::distance(rig->transform->position(), manager->Viewpoint(3)->position()), far * 2 / 3,
              far * 0.02f);
  Frames(60);
  EXPECT_FALSE(Manager::CameraAnimating);
  EXPECT_LT(glm::distance(rig->transform->position(), manager->Viewpoint(3)->position()), 0.01f);
}

// In the wheel phase the camera glides along one side of the car but never through it: going from wheel 1
// (left rear) to wheel 2 (right rear) fades the screen and jumps instead.
TEST_F(ManagerTest, TheWheelViewsGlideOnOneSideAndFadeAcrossTheCar) {
  Manager::DrillUnlocked().SetValue(true);
  Start();
  auto* rig = Manager::Camera();
  Manager::SetPhase(2);
  ASSERT_EQ(Manager::Phase(), 2);
  Frames(600);  // settle at wheel 0
  ASSERT_FALSE(Manager::CameraAnimating);
  Manager::SetStage(1);  // wheel 1: same side
  Frames(1);
  EXPECT_TRUE(Manager::CameraAnimating);
  EXPECT_FALSE(manager->dimmer->IsActive());
  Frames(600);
  ASSERT_FALSE(Manager::CameraAnimating);
  float leftX = rig->transform->position().x;
  ASSERT_LT(leftX, 0);
  Manager::SetStage(3);  // wheel 2: the other side of the car
  ASSERT_EQ(Manager::View(), 2);
  Frames(1);
  EXPECT_TRUE(manager->dimmer->IsActive());
  // Until the screen is covered the camera stays where it was; then it is on the target at once.
  EXPECT_FLOAT_EQ(rig->transform->position().x, leftX);
  gm::Vector3 position;
  gm::Quaternion rotation;
  float fov = 0;
  ASSERT_TRUE(manager->GetSettings(position, rotation, fov));
  bool crossedGradually = false;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    float x = rig->transform->position().x;
    if (x > leftX + 0.01f && std::abs(x - position.x) > 0.01f) crossedGradually = true;
  }
  EXPECT_FALSE(crossedGradually);
  EXPECT_NEAR(rig->transform->position().x, position.x, 0.01f);
}

TEST_F(ManagerTest, TheDimmerCoversThenClears) {
  Start();
  Dimmer* d = manager->dimmer.Get();
  int covered = 0;
  d->Execute(0.3f, [&] { ++covered; });
  EXPECT_TRUE(d->IsActive());
  EXPECT_FLOAT_EQ(d->transform().localPosition().z, 0.31f);
  Frames(14);  // 0.233 s of a 0.5 s fade
  EXPECT_EQ(covered, 0);
  Frames(2);
  EXPECT_EQ(covered, 1);
  EXPECT_GT(d->GetComponent<gm::SpriteRenderer>()->color().a, 0.9f);
  Frames(16);
  EXPECT_FALSE(d->IsActive());
  EXPECT_EQ(covered, 1);

  // A held fade stays covered until Hide, which clears within half the duration without the callback.
  d->Show(0.3f, [&] { ++covered; });
  Frames(60);
  EXPECT_TRUE(d->IsActive());
  EXPECT_EQ(covered, 2);
  d->Show(0.3f, [&] { covered += 10; });
  Frames(3);
  d->Hide();
  Frames(16);
  EXPECT_FALSE(d->IsActive());
  EXPECT_EQ(covered, 2);
  d->Hide();  // inactive: nothing happens
  EXPECT_FALSE(d->IsActive());
}

}  // namespace
}  // namespace Gearmend::test
