#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "game/core/Config.h"
#include "game/core/Game.h"
#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "platform/core/Engine.h"
#include "platform/files/AppFolders.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneManager.h"

namespace Gearmend {
namespace {

namespace fs = std::filesystem;

// The picture a fresh install shows: the garage of level 0 with car 0, worn, at the first viewpoint.
class GarageShotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gm::Engine::Options o;
    o.width = 270;
    o.height = 480;
    engine = std::make_unique<gm::Engine>(o);
    dir = fs::temp_directory_path() / ("garage-shot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    gm::AppFolders::SetPersistent(dir);
    ASSERT_TRUE(gm::GraphicsDevice::Ensure()) << gm::GraphicsDevice::lastError();
    Game::Register();
    gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
    engine->Run(30);
  }
  void TearDown() override {
    engine.reset();
    fs::remove_all(dir);
  }
  std::unique_ptr<gm::Engine> engine;
  fs::path dir;
};

// Screen pixels of the car: where the picture with the car differs from the picture without it.
TEST_F(GarageShotTest, TheWornCarStandsOutFromTheGarage) {
  RepairableObject* car = Manager::RepairableObject();
  ASSERT_NE(car, nullptr);
  auto withCar = gm::Renderer::Get().CaptureScreen();
  ASSERT_NE(withCar, nullptr);
  car->sceneObject().SetActive(false);
  engine->Step();
  auto without = gm::Renderer::Get().CaptureScreen();
  car->sceneObject().SetActive(true);

  const auto& rust = Manager::Config()->rustColors;
  ASSERT_FALSE(rust.empty());
  int w = withCar->width(), h = withCar->height();
  int carPixels = 0, rustLike = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      gm::Color a = withCar->GetPixel(x, y), b = without->GetPixel(x, y);
      float diff = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      if (diff < 0.1f) continue;
      ++carPixels;
      // Lit rust keeps its tint: the pixel's colour direction is close to one of the catalogue's tints.
      float best = std::numeric_limits<float>::max();
      float la = a.r + a.g + a.b;
      if (la < 0.05f) continue;
      for (const gm::Color& t : rust) {
        float lt = t.r + t.g + t.b;
        float d =
            std::abs(a.r / la - t.r / lt) + std::abs(a.g / la - t.g / lt) + std::abs(a.b / la - t.b / lt);
        best = std::min(best, d);
      }
      if (best < 0.12f) ++rustLike;
    }
  // The car fills a good part of the view and most of what shows of it carries a rust tint.
  EXPECT_GT(carPixels, w * h / 10);
  EXPECT_GT(rustLike, carPixels / 3) << rustLike << " rust-like of " << carPixels << " car pixels";
}

}  // namespace
}  // namespace Gearmend
