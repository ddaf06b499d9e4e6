#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/core/CameraContainer.h"
#include "game/core/Config.h"
#include "game/core/Game.h"
#include "game/core/Layers.h"
#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "game/core/UniversalShaderUtility.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneManager.h"
#include "support/DataFolder.h"

namespace Gearmend::test {
namespace {

class GameTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Game::Register();
    Game::Register();  // a second call changes nothing
  }
  void SetUp() override {
    engine = std::make_unique<gm::Engine>();
    data = std::make_unique<gm::testing::DataFolder>("gm-game");
  }
  void TearDown() override {
    engine.reset();
    data.reset();
  }
  std::unique_ptr<gm::Engine> engine;
  std::unique_ptr<gm::testing::DataFolder> data;
};

// A fresh install: the main scene loads car 0 at stage 0 and phase 0 with no coins, the garage of level 0
// comes in beside it, and a minute of frames stores nothing.
TEST_F(GameTest, TheMainSceneStartsAFreshInstallWithCarZeroAndStoresNothing) {
  ASSERT_TRUE(gm::SceneManager::IsRegistered(0));
  gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
  engine->Run(60);
  const gm::Json state = Game::ReportState();
  std::vector<std::string> keys;
  for (auto& [key, value] : state.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"car", "coins", "color_id", "exp", "game_count", "input", "level",
                                            "object_id", "phase", "stage", "tool_count", "wheel_id"}));
  auto config = Config::LoadPacked();
  EXPECT_EQ(state["car"], config->objects[0].name);
  EXPECT_EQ(state["object_id"], 0);
  EXPECT_EQ(state["stage"], 0);
  EXPECT_EQ(state["phase"], 0);
  EXPECT_EQ(state["coins"], 0);
  EXPECT_EQ(state["level"], 0);
  EXPECT_EQ(state["tool_count"], 2);
  EXPECT_EQ(state["wheel_id"], -1);
  EXPECT_EQ(state["input"], false);
  ASSERT_NE(Manager::RepairableObject(), nullptr);
  // The camera rig stands at the car's first viewpoint; the garage of level 0 is the active scene.
  EXPECT_EQ(Manager::Camera()->transform->position(), Manager::Instance()->Viewpoint(0)->position());
  EXPECT_EQ(gm::SceneManager::Get().GetActiveScene().buildIndex(), 2);
  // The game stores nothing; the ads kit only notes that its first session has begun.
  auto stored = gm::PreferenceStore::Instance().All();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].key, "PLINTH_FIRST_SESSION");
  EXPECT_EQ(std::get<int>(stored[0].value), 0);
}

// Every catalogue car and every rim model instantiates with the structure the game relies on.
// Content materials come through the material utility: each carries the keywords of its request, so the
// renderer draws it with its own variant; the paint shows the body's vertex colours with highlights.
TEST_F(GameTest, ContentMaterialsAreMadeThroughTheMaterialUtility) {
  auto config = Config::LoadPacked();
  ASSERT_FALSE(config->objects.empty());
  gm::SceneObject* root = gm::Resources::Instantiate(config->objects[0].ObjectPath());
  ASSERT_NE(root, nullptr);
  auto* car = root->GetComponent<RepairableObject>();
  ASSERT_TRUE(car && car->paintMaterial);
  const std::set<std::string> paint(car->paintMaterial->keywords().begin(),
                                    car->paintMaterial->keywords().end());
  EXPECT_EQ(paint, (std::set<std::string>{"LIGHTING_BLINNPHONG", "USE_VC", "USE_SKYBOX"}));
  int materials = 0;
  for (gm::MeshRenderer* r : root->GetComponentsInChildren<gm::MeshRenderer>(true))
    for (const auto& m : r->materials()) {
      ASSERT_TRUE(m);
      EXPECT_EQ(m->shader(), UniversalShaderUtility::ShaderName);
      int lighting = 0;
      for (const char* k : {"LIGHTING_LAMBERT", "LIGHTING_BLINNPHONG"}) lighting += m->IsKeywordEnabled(k);
      EXPECT_EQ(lighting, 1) << "one lighting model";
      EXPECT_FALSE(m->IsKeywordEnabled("USE_COLOR") && m->IsKeywordEnabled("USE_VC"));
      EXPECT_EQ(m->renderQueue(), -1);
      ++materials;
    }
  EXPECT_GT(materials, 3);
}

TEST_F(GameTest, EveryCarAndWheelResourceHasItsStructure) {
  auto config = Config::LoadPacked();
  ASSERT_FALSE(config->objects.empty());
  for (const ObjectData& data : config->objects) {
    SCOPED_TRACE(data.name);
    gm::SceneObject* root = gm::Resources::Instantiate(data.ObjectPath());
    ASSERT_NE(root, nullptr);
    auto* car = root->GetComponent<RepairableObject>();
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(car->body);
    ASSERT_TRUE(car->paintMaterial);
    // The paintable sub-mesh: a renderer whose material list holds the paint material, with 5k-40k vertices.
    bool paintable = false;
    for (auto& r : car->renderers) {
      auto* filter = r->GetComponent<gm::MeshFilter>();
      const auto& materials = r->materials();
      for (size_t i = 0; filter && i < materials.size(); ++i)
        if (materials[i] == car->paintMaterial &&
            !filter->mesh()->GetTriangles(static_cast<int>(i)).empty()) {
          paintable = true;
          const auto& triangles = filter->mesh()->GetTriangles(static_cast<int>(i));
          size_t vertices = std::set<uint32_t>(triangles.begin(), triangles.end()).size();
          EXPECT_GE(vertices, 5000u);
          EXPECT_LE(vertices, 40000u);
        }
    }
    EXPECT_TRUE(paintable);
    // Wheel markers, one at each arch, in wheel-number order (the car puts its wheels and brakes after
    // them when it is created, so they are found by name).
    ASSERT_GE(root->ChildCount(), 5);
    for (int w = 0; w < 4; ++w) {
      gm::Transform* marker = root->transform().Find("wheel_" + std::to_string(w));
      ASSERT_NE(marker, nullptr) << w;
      gm::Vector3 p = marker->position();
      EXPECT_EQ(p.x < 0, w < 2) << w;
      EXPECT_EQ(p.z > 0, w == 0 || w == 3) << w;
      EXPECT_EQ(car->wheelPositions[w], p) << w;
    }
    gm::SceneObject* views = gm::Resources::Instantiate(data.ViewsPath());
    ASSERT_NE(views, nullptr);
    ASSERT_EQ(views->ChildCount(), 5);
    // Stages 0, 1, 3, 4 look from the corners x<=0 z>=0, x<=0 z<0, x>0 z<0, x>0 z>=0; stage 2 from above.
    const int sx[5] = {-1, -1, 0, 1, 1}, sz[5] = {1, -1, 0, -1, 1};
    for (int s = 0; s < 5; ++s) {
      gm::Vector3 p = views->Child(s)->transform().position();
      if (sx[s] != 0) {
        EXPECT_EQ(p.x > 0, sx[s] > 0) << s;
        EXPECT_EQ(p.z >= 0, sz[s] > 0) << s;
      } else {
        EXPECT_GT(p.y, car->roofY) << s;
      }
    }
    gm::SceneObject::DestroyImmediate(root);
    gm::SceneObject::DestroyImmediate(views);
  }
  for (int id = 0; id < config->wheelsCount; ++id) {
    gm::SceneObject* wheel = gm::Resources::Instantiate("Wheels/wheel_" + std::to_string(id));
    ASSERT_NE(wheel, nullptr) << id;
    ASSERT_GE(wheel->ChildCount(), 7) << id;
    int screws = 0;
    for (int i = 2; i < wheel->ChildCount(); ++i)
      if (wheel->Child(i)->Name().rfind("screw", 0) == 0) {
        ++screws;
        EXPECT_NE(wheel->Child(i)->GetComponent<gm::Rigidbody>(), nullptr);
      }
    EXPECT_GE(screws, 5) << id;
    gm::SceneObject::DestroyImmediate(wheel);
  }
  EXPECT_TRUE(gm::Resources::Exists("Wheels/brake"));
  EXPECT_TRUE(gm::Resources::Exists("Wheels/tire_dirty"));
  EXPECT_TRUE(gm::Resources::Exists("Wheels/rim_dirty"));
}

}  // namespace
}  // namespace Gearmend::test
