#pragma once
// A small garage for the game-core tests: a fresh data folder and engine per test, a catalogue written
// here, car and viewpoint resources with the structure the manager relies on, and the main scene's rig.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/core/Config.h"
#include "game/core/Manager.h"
#include "platform/core/Engine.h"
#include "platform/math/MathTypes.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/DataFolder.h"

namespace Gearmend::test {

// Cars of the test catalogue: 0 "alpha" (value 0), 1 "bravo" (100), 2 "charlie" (500, takings 1000,
// no roof painting), 3 "delta" (2000, no wheel change). Colours: 0 free solid, 1 free solid, 2 solid,
// 3 metallic, 4 matte. Experience thresholds 1000, 2500, 4500, 7000; tool thresholds 2, 4.
const char* TestCatalogue();

class GameFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Builds the camera rig and starts the manager on the test catalogue (loading the stored car).
  Manager* StartManager();
  // Every stored preference.
  static std::vector<gm::PreferenceStore::Entry> Prefs();
  void Frames(int n) { engine->Run(n); }
  // A finger down at `from` (screen pixels), moved by `step` in each of five frames; it stays down. Where it
  // is now.
  gm::Vector2 PressAndMove(gm::Vector2 from, gm::Vector2 step);

  std::filesystem::path dataDir;  // the data folder's path, for the tests that start another engine on it
  std::unique_ptr<gm::Engine> engine;
  std::shared_ptr<Config> config;
  gm::SceneObject* cameraObject = nullptr;

 private:
  std::unique_ptr<gm::testing::DataFolder> data_;
};

}  // namespace Gearmend::test
