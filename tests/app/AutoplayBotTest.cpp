#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/gearmend/AutoplayBot.h"
#include "game/core/Config.h"
#include "game/core/Control.h"
#include "game/core/Game.h"
#include "game/core/Manager.h"
#include "game/core/Painter.h"
#include "game/core/RepairableObject.h"
#include "platform/android/JavaClass.h"
#include "platform/android/NativeSettings.h"
#include "platform/android/natives/Natives.h"
#include "platform/android/natives/PrivacyPopupDialog.h"
#include "platform/android/natives/PrivacyPopupNative.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/files/AppFolders.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"
#include "support/GameModules.h"

namespace {

namespace fs = std::filesystem;
using gearmend_app::AutoplayBot;

bool UnderCar(gm::Transform* t, gm::Transform* root) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
}

// The game on the stored progress in dir, in the engine of the caller's scope, at its first scene.
void StartGame(const fs::path& dir) {
  gm::AppFolders::SetPersistent(dir);
  Gearmend::test::RegisterGameModules();
  gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
}

// With the painter switched off nothing works the car, so the first stage never moves on: the bot keeps
// the tool on the part of the car the stage shows for a minute and then gives up, having changed nothing.
TEST(AutoplayBotTest, AimsTheToolAtTheShownCornerAndGivesUpWhenTheStageNeverMovesOn) {
  fs::path dir = fs::temp_directory_path() / ("gm-bot-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    gm::Engine engine;
    gm::AppFolders::SetPersistent(dir);
    Gearmend::Game::Register();
    gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
    gm::SceneObject* painterObject = gm::SceneObject::Find("Painter");
    ASSERT_TRUE(painterObject);
    uint32_t mask = painterObject->GetComponent<Gearmend::Painter>()->layers;
    painterObject->SetActive(false);

    AutoplayBot bot(1, 7);
    AutoplayBot::Status status = AutoplayBot::Status::Running;
    int frames = 0, held = 0, onCorner = 0;
    while ((status = bot.Tick()) == AutoplayBot::Status::Running && frames < 6000) {
      engine.Step();
      ++frames;
      if (!Gearmend::Control::Input) continue;
      ++held;
      Gearmend::RepairableObject* car = Gearmend::Manager::RepairableObject();
      gm::Camera* cam = gm::Camera::main();
      ASSERT_TRUE(car && cam);
      gm::RaycastHit hit;
      // Stage 0 shows the corner with x <= 0 and z >= 0; a little slack for the tool's reach.
      if (gm::Physics::Raycast(cam->ScreenPointToRay(Gearmend::Control::Position()), 10, mask, hit) &&
          UnderCar(&hit.collider->transform(), &car->transform()) && hit.point.x <= 0.1f &&
          hit.point.z >= -0.1f)
        ++onCorner;
    }
    EXPECT_EQ(status, AutoplayBot::Status::Failed);
    EXPECT_NE(bot.message().find("no progress in phase 0 stage 0 for 60 s"), std::string::npos)
        << bot.message();
    EXPECT_GE(gm::Time::Current().time, AutoplayBot::kStageTimeout);
    EXPECT_LT(gm::Time::Current().time, AutoplayBot::kStageTimeout + 1);
    // It held the finger nearly all the time, with the tool on the corner in view.
    EXPECT_GT(held, frames * 9 / 10);
    EXPECT_GT(onCorner, held * 9 / 10) << onCorner << " of " << held;
    EXPECT_EQ(Gearmend::Manager::Phase(), 0);
    EXPECT_EQ(Gearmend::Manager::Stage(), 0);
    // It lets go when it gives up.
    engine.Step();
    EXPECT_FALSE(Gearmend::Control::Input);
  }
  gm::PreferenceStore::Close();
  fs::remove_all(dir);
}

// The settings may answer the privacy dialog in the frame the bot presses acknowledge, before its release:
// the finger must still lift, or the pointer stays down and no later press reaches the car.
void PlayThroughAnsweredDialog(const fs::path& dir, double afterSeconds) {
  using gm::android::NativeSettings;
  using gm::android::PrivacyPopupDialog;
  gm::Engine engine;
  gm::AppFolders::SetPersistent(dir);
  gm::android::Natives::Install();
  NativeSettings::Current().consent.answer = NativeSettings::ConsentAnswer::Accept;
  NativeSettings::Current().consent.afterSeconds = afterSeconds;
  Gearmend::Game::Register();
  gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
  const std::string s = "-";
  ASSERT_TRUE(gm::android::JavaClass(gm::android::PrivacyPopupNative::ClassName)
                  .CallStatic("ShowTosAndPrivacyPolicyPopup", {s, s, s, s, s, s, s, s})
                  .ok);
  ASSERT_TRUE(PrivacyPopupDialog::Current());

  AutoplayBot bot(1, 7);
  int frames = 0, closedAt = -1, touchedAt = -1;
  while (bot.Tick() == AutoplayBot::Status::Running && frames < 300 && touchedAt < 0) {
    engine.Step();
    ++frames;
    if (closedAt < 0 && !PrivacyPopupDialog::Current()) closedAt = frames;
    if (Gearmend::Control::Input) touchedAt = frames;
  }
  ASSERT_GE(closedAt, 0) << "the settings' answer did not close the dialog";
  EXPECT_LE(closedAt, 3);
  // The bot's stroke reaches the car within a few frames of the answer.
  ASSERT_GE(touchedAt, 0) << "no press reached the game; pointer held: " << gm::Input::GetPointer();
  EXPECT_LT(touchedAt - closedAt, 30);
}

TEST(AutoplayBotTest, LiftsTheFingerWhenThePrivacyDialogIsAnsweredUnderIt) {
  // The answer lands between the press and the release when it is due within the press's frame (1/60 s).
  for (double afterSeconds : {0.0, 0.01}) {
    SCOPED_TRACE("after_s " + std::to_string(afterSeconds));
    fs::path dir = fs::temp_directory_path() / ("gm-bot-consent-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    PlayThroughAnsweredDialog(dir, afterSeconds);
    gm::PreferenceStore::Close();
    fs::remove_all(dir);
  }
}

std::string Revs(const std::vector<float>& revs) {
  std::string out = "revs:";
  for (float r : revs) out += " " + std::to_string(static_cast<int>(r));
  return out;
}

// Before the dynamometer run the finger keeps the revs for the launch. The game counts a launch between
// 6725 and 7720 revs as good (the revs then drop to 3000, not to 1000), and the countdown may end in any
// frame: from the moment the revs first reach that window they never leave it until the run starts. The
// run then measures the car's full power. The seed changes how fast the idle revs fall (3 to 5 a second).
TEST(AutoplayBotTest, KeepsTheLaunchRevsInTheGoodWindowAndMeasuresTheFullPower) {
  constexpr float kGoodLow = 6725, kGoodHigh = 7720;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    fs::path dir = fs::temp_directory_path() / ("gm-bot-dyno-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    {
      gm::Engine engine;
      gm::AppFolders::SetPersistent(dir);
      Gearmend::Game::Register();
      gm::Random::InitState(seed);
      gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
      for (int f = 0; f < 600 && !Gearmend::Manager::RepairableObject(); ++f) engine.Step();
      Gearmend::RepairableObject* car = Gearmend::Manager::RepairableObject();
      ASSERT_TRUE(car);
      ASSERT_GT(car->power, 0);
      // The car straight onto the dynamometer: it is unlocked and the drill is not.
      Gearmend::Manager::DynamometerUnlocked().SetValue(true);
      Gearmend::Manager::SetPhase(1);
      Gearmend::Manager::SetPhase(2);
      ASSERT_EQ(Gearmend::Manager::Phase(), 3);

      AutoplayBot bot(1, seed);
      std::vector<float> countdown, afterStart;
      bool inWindow = false;
      for (int f = 0; f < 60 * 40 && !car->DynoFinished(); ++f) {
        ASSERT_EQ(bot.Tick(), AutoplayBot::Status::Running) << bot.message();
        engine.Step();
        if (car->DynoStarted() || car->DynoFinished())
          afterStart.push_back(car->RPM);
        else if (inWindow = inWindow || car->RPM >= kGoodLow; inWindow)
          countdown.push_back(car->RPM);
      }
      ASSERT_TRUE(car->DynoFinished()) << bot.summary();
      ASSERT_GT(countdown.size(), 30u) << bot.summary();
      EXPECT_GE(*std::min_element(countdown.begin(), countdown.end()), kGoodLow) << Revs(countdown);
      EXPECT_LE(*std::max_element(countdown.begin(), countdown.end()), kGoodHigh) << Revs(countdown);
      // A good launch keeps 3000 revs once the clutch has dropped (0.1 s), a bad one falls to 1000.
      ASSERT_GT(afterStart.size(), 12u);
      EXPECT_GT(*std::min_element(afterStart.begin() + 8, afterStart.begin() + 12), 2900.0f)
          << Revs(afterStart);
      EXPECT_GE(car->MeasuredPower, car->power);
    }
    gm::PreferenceStore::Close();
    fs::remove_all(dir);
  }
}

// A garage left empty with the coins for the dearest car: the shop opens at start and the bot buys that car,
// the last of the list and off the screen at first, dragging the list until its buy button shows.
TEST(AutoplayBotTest, DragsTheCarShopToTheDearestCarTheCoinsPayFor) {
  fs::path dir = fs::temp_directory_path() / ("gm-bot-shop-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  {
    gm::Engine engine;
    StartGame(dir);
    Gearmend::Config* config = Gearmend::Manager::Config();
    ASSERT_TRUE(config);
    int dearest = 0;
    for (size_t i = 0; i < config->objects.size(); ++i)
      if (config->objects[i].value > config->objects[static_cast<size_t>(dearest)].value)
        dearest = static_cast<int>(i);
    ASSERT_EQ(dearest, static_cast<int>(config->objects.size()) - 1) << "the dearest car is not the last";
    const int value = config->objects[static_cast<size_t>(dearest)].value;
    Gearmend::Manager::Coins().SetValue(value + 50);
    Gearmend::Manager::ObjectId().SetValue(-1);
    Gearmend::Manager::GameCount().SetValue(1);
    gm::PreferenceStore::Close();
  }
  {
    gm::Engine engine;
    StartGame(dir);
    AutoplayBot bot(1, 7);
    int frames = 0;
    while (bot.Tick() == AutoplayBot::Status::Running && frames < 60 * 60 &&
           Gearmend::Manager::ObjectId().Value() < 0) {
      engine.Step();
      ++frames;
    }
    Gearmend::Config* config = Gearmend::Manager::Config();
    ASSERT_TRUE(config);
    EXPECT_EQ(Gearmend::Manager::ObjectId().Value(), static_cast<int>(config->objects.size()) - 1)
        << bot.message() << "\n"
        << bot.summary();
    EXPECT_EQ(Gearmend::Manager::Coins().Value(), 50);
    EXPECT_NE(bot.summary().find("car shop: bought for coins"), std::string::npos) << bot.summary();
  }
  gm::PreferenceStore::Close();
  fs::remove_all(dir);
}

// The catalogue's soft-top car, which the runs from a fresh garage do not reach: its fabric roof takes no
// paint, so painting has no roof stage. The bot works it to three stars as any other car.
TEST(AutoplayBotTest, WorksTheSoftTopCarToThreeStars) {
  fs::path dir = fs::temp_directory_path() / ("gm-bot-soft-top-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  int softTop = -1;
  {
    gm::Engine engine;
    StartGame(dir);
    ASSERT_TRUE(Gearmend::Manager::Config());
    const int cars = static_cast<int>(Gearmend::Manager::Config()->objects.size());
    for (int id = 0; id < cars && softTop < 0; ++id) {
      Gearmend::Manager::ObjectId().SetValue(id);
      gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
      for (int f = 0; f < 600 && !Gearmend::Manager::RepairableObject(); ++f) engine.Step();
      ASSERT_TRUE(Gearmend::Manager::RepairableObject()) << "car " << id;
      if (!Gearmend::Manager::RepairableObject()->roofPaintingAvailable) softTop = id;
    }
    ASSERT_GE(softTop, 0) << "no soft-top car in the catalogue";
    Gearmend::Manager::ObjectId().SetValue(softTop);
    Gearmend::Manager::GameCount().SetValue(1);
    gm::PreferenceStore::Close();
  }
  {
    gm::Engine engine;
    StartGame(dir);
    AutoplayBot bot(1, 5);
    AutoplayBot::Status status = AutoplayBot::Status::Running;
    bool roofStageInPainting = false;
    for (int f = 0; f < 60 * 600 && (status = bot.Tick()) == AutoplayBot::Status::Running; ++f) {
      engine.Step();
      roofStageInPainting =
          roofStageInPainting || (Gearmend::Manager::Phase() == 1 && Gearmend::Manager::Stage() == 2);
    }
    EXPECT_EQ(status, AutoplayBot::Status::Finished) << bot.message() << "\n" << bot.summary();
    EXPECT_FALSE(roofStageInPainting);
    Gearmend::Config* config = Gearmend::Manager::Config();
    ASSERT_TRUE(config);
    EXPECT_GE(config->objects[static_cast<size_t>(softTop)].Record().Value(), 0.98f) << bot.summary();
  }
  gm::PreferenceStore::Close();
  fs::remove_all(dir);
}

}  // namespace
