/*
 * Builds the small world that the game-core tests run in: a catalogue held as text, cars and
 * viewpoints made in code, numbered scenes, and a camera rig. Prefabs, scenes and layers are
 * registered once per suite, while each test gets its own engine, data folder and parsed config. A
 * test then calls StartManager, which hands that config to the main scene, so preferences or extra
 * cars it needs at start-up go in before that call. Frames and PressAndMove drive the engine from
 * there.
 */
#include "GameFixture.h"

#include "game/core/MainScene.h"
#include "game/core/RepairableObject.h"
#include "platform/core/LayerMask.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneManager.h"

namespace Gearmend::test {

// A car's id is its position in "objects", so reordering entries breaks tests that load cars by
// number. Levels count the experience thresholds passed: 2600 is beyond 1000 and 2500, which gives
// level 2.
const char* TestCatalogue() {
  return R"({
    "objects": [
      {"name": "alpha", "value": 0, "takings": 200},
      {"name": "bravo", "value": 100, "takings": 400},
      {"name": "charlie", "value": 500, "takings": 1000, "iconFov": 35},
      {"name": "delta", "value": 2000, "takings": 3000, "dailyExclusive": true, "dailyCarData": "daily_car_delta"}
    ],
    "powerCurves": [[[1000, 0.2], [8500, 1.0]]],
    "rustColors": ["#7B3F1D"],
    "toolThresholds": [2, 4],
    "expThresholds": [1000, 2500, 4500, 7000],
    "wheelsCount": 6,
    "colors": [
      {"value": "#FFFFFF", "type": "Solid", "free": true},
      {"value": "#000000", "type": "Solid", "free": true},
      {"value": "#FF0000", "type": "Solid"},
      {"value": "#A0A0A0", "type": "Metallic", "metallic": 0.9, "smoothness": 0.8},
      {"value": "#303030", "type": "Matte"}
    ]
  })";
}

namespace {

// A car resource: a root with RepairableObject, one renderer child, and four wheel markers as the last
// children at the arches.
gm::SceneObject* BuildCar(gm::Transform* parent, bool roofPainting, bool wheelChange) {
  gm::SceneObject* root = gm::SceneObject::Create("car", parent);
  // Kept inactive until the component's fields are filled in, so the car does not become active
  // half built.
  root->SetActive(false);
  gm::SceneObject* body = gm::SceneObject::Create("body", &root->transform());
  auto* renderer = body->AddComponent<gm::MeshRenderer>();
  // The index is the wheel number: left front, left rear, right rear, right front, with left at
  // negative x and front at positive z.
  const gm::Vector3 arches[4] = {
      {-0.8f, 0.3f, 1.3f}, {-0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, -1.3f}, {0.8f, 0.3f, 1.3f}};
  for (int i = 0; i < 4; ++i) {
    gm::SceneObject* marker =
        gm::SceneObject::Create("wheel_marker_" + std::to_string(i), &root->transform());
    marker->transform().SetLocalPosition(arches[i]);
  }
  auto* car = root->AddComponent<RepairableObject>();
  car->renderers.push_back(renderer);
  car->body = &body->transform();
  car->roofPaintingAvailable = roofPainting;
  car->wheelChangeAvailable = wheelChange;
  root->SetActive(true);
  return root;
}

// Five viewpoints: the four corners and the roof, as the stages see the car.
gm::SceneObject* BuildViews(gm::Transform* parent) {
  gm::SceneObject* root = gm::SceneObject::Create("views", parent);
  const gm::Vector3 points[5] = {{-4, 1.5f, 4}, {-4, 1.5f, -4}, {0, 6, 0}, {4, 1.5f, -4}, {4, 1.5f, 4}};
  for (int i = 0; i < 5; ++i) {
    gm::SceneObject* v = gm::SceneObject::Create("view_" + std::to_string(i), &root->transform());
    v->transform().SetLocalPosition(points[i]);
    // The position has to be set first, because the direction to the target depends on it.
    v->transform().LookAt({0, 0.5f, 0});
  }
  return root;
}

}  // namespace

void GameFixture::SetUpTestSuite() {
  struct Car {
    const char* name;
    bool roof, wheels;
  };
  for (Car c : {Car{"alpha", true, true}, Car{"bravo", true, true}, Car{"charlie", false, true},
                Car{"delta", true, false}}) {
    std::string base = std::string("Cars/") + c.name;
    // The car is captured by value because the builder runs later, when the loop variable is gone.
    gm::Resources::RegisterPrefab(base + "/car",
                                  [c](gm::Transform* p) { return BuildCar(p, c.roof, c.wheels); });
    gm::Resources::RegisterPrefab(base + "/views", [](gm::Transform* p) { return BuildViews(p); });
  }
  gm::SceneManager::Register(1, "dynamometer", [](gm::Scene&) { gm::SceneObject::Create("rollers"); });
  // Garage scenes follow the dynamometer's index 1, so level 2 is build index 4.
  for (int level = 0; level < 4; ++level)
    gm::SceneManager::Register(2 + level, "garage_" + std::to_string(level), [level](gm::Scene&) {
      gm::SceneObject::Create("garage_" + std::to_string(level));
    });
  const char* layers[] = {"Default", "", "", "", "", "", "", "", "Environment", "Preview", "Tool", "Shadow"};
  // The array position is the layer number and empty names are skipped, which leaves 0 and 8 to 11
  // defined.
  for (int i = 0; i < 12; ++i)
    if (*layers[i]) gm::LayerMask::Define(i, layers[i]);
}

void GameFixture::SetUp() {
  // A new engine resets the application folders, so the data folder is chosen after it.
  engine = std::make_unique<gm::Engine>();
  data_ = std::make_unique<gm::testing::DataFolder>("gm-game-core");
  dataDir = data_->path();
  std::string error;
  config = Config::FromJson(gm::Json::parse(TestCatalogue()), error);
  ASSERT_TRUE(config) << error;
}

void GameFixture::TearDown() {
  // The engine goes first, so the data folder still exists while it shuts down.
  engine.reset();
  data_.reset();
}

Manager* GameFixture::StartManager() {
  cameraObject = gm::SceneObject::Create("Main Camera");
  cameraObject->SetTag("MainCamera");
  auto* main = cameraObject->AddComponent<gm::Camera>();
  main->SetNearClipPlane(0.3f);
  main->SetFieldOfView(60);
  gm::SceneObject* preview = gm::SceneObject::Create("Preview Camera", &cameraObject->transform());
  auto* previewCamera = preview->AddComponent<gm::Camera>();
  previewCamera->SetClearFlags(gm::CameraClear::DepthOnly);
  previewCamera->SetEnabled(false);
  gm::SceneObject* light = gm::SceneObject::Create("Light", &cameraObject->transform());
  light->AddComponent<gm::Light>();

  MainScene::Settings settings;
  // Maps screen aspect to field of view: 1920 / 1080 is about 1.78, giving roughly 65.6 degrees.
  settings.fov = gm::Curve::Linear(1, 50, 2, 70);
  // Full cover comes halfway through the fade, at 0.25 s of the 0.5 s duration.
  settings.dimmerCurve = gm::Curve::Linear(0, 0, 0.5f, 1);
  settings.dimmerDuration = 0.5f;
  return MainScene::Assemble(*cameraObject, config, settings);
}

std::vector<gm::PreferenceStore::Entry> GameFixture::Prefs() {
  return gm::PreferenceStore::Instance().All();
}

gm::Vector2 GameFixture::PressAndMove(gm::Vector2 from, gm::Vector2 step) {
  auto& input = gm::Input::Get();
  input.PointerDown(from);
  // The press gets a frame of its own, so it is seen before the first move.
  Frames(1);
  for (int i = 1; i <= 5; ++i) {
    // Offsets are taken from the start point: from (100, 100) with step (10, 0) the finger passes
    // x = 110 to 150, and (150, 100) is returned.
    input.PointerMove(from + step * static_cast<float>(i));
    Frames(1);
  }
  return from + step * 5.0f;
}

}  // namespace Gearmend::test
