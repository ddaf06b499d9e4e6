#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/gearmend/AutoplayBot.h"
#include "game/core/Control.h"
#include "game/core/Game.h"
#include "game/core/Manager.h"
#include "game/core/Painter.h"
#include "game/core/RepairableObject.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/files/AppFolders.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Camera.h"
#include "platform/scene/SceneManager.h"

namespace {

namespace fs = std::filesystem;
using gearmend_app::AutoplayBot;

bool UnderCar(gm::Transform* t, gm::Transform* root) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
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

}  // namespace
