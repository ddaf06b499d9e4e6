// The upgrade buttons, the car shop and the settings panel on the real HUD over the real garage at
// 1080x1920, left as pictures under test-output/screens for a reviewer, with checks that they show what
// they should.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "content/UiKit.h"
#include "game/core/Game.h"
#include "game/core/Manager.h"
#include "game/notifications/NotificationScreens.h"
#include "game/screens/InterfaceBuilder.h"
#include "game/screens/ShopScreens.h"
#include "platform/core/Engine.h"
#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiEvents.h"
#include "support/TestOutput.h"

namespace Gearmend::test {
namespace {

class StorePicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Game::Register();
    ShopScreens::Register();
    InterfaceBuilder::Register();
    NotificationScreens::Register();
    gm::Engine::Options options;
    options.width = 1080;
    options.height = 1920;
    engine = std::make_unique<gm::Engine>(options);
    ASSERT_TRUE(gm::GraphicsDevice::Ensure()) << gm::GraphicsDevice::lastError();
    dataDir = std::filesystem::temp_directory_path() / ("gm-store-pictures-" + std::to_string(getpid()));
    std::filesystem::remove_all(dataDir);
    gm::AppFolders::SetPersistent(dataDir);
  }
  void TearDown() override {
    engine.reset();
    gm::PreferenceStore::Close();
    std::filesystem::remove_all(dataDir);
  }
  // The main scene on this progress.
  void Start(int objectId, int coins, int earningsLevel = 0) {
    auto& store = gm::PreferenceStore::Instance();
    store.SetInt("earnings", earningsLevel);
    store.SetInt("object_id", objectId);
    store.SetInt("game_count", 3);
    store.SetInt("coins", coins);
    gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
    engine->Run(60);
  }
  std::shared_ptr<gm::Texture2D> Picture(const std::string& name) {
    auto shot = gm::Renderer::Get().CaptureScreen();
    EXPECT_TRUE(shot);
    if (shot) {
      EXPECT_TRUE(shot->SaveToPNG((gm::testing::TestOutputDir("screens") / name).string()));
    }
    return shot;
  }
  // The picture's colour at the centre of a named element, moved by (dx, dy) pixels off its caption.
  gm::Color32 At(const gm::Texture2D& picture, const std::string& element, float dx = 0, float dy = 0) {
    gm::Vector2 c;
    EXPECT_TRUE(gm::UiEvents::CenterOf(element, c)) << element;
    return picture.GetPixel32(static_cast<int>(c.x + dx), static_cast<int>(c.y + dy));
  }
  // Near the look's colour (0..255 per channel).
  static bool Near(gm::Color32 c, gm::Color expected, int tolerance = 40) {
    auto close = [tolerance](int a, float b) { return std::abs(a - static_cast<int>(b * 255)) <= tolerance; };
    return close(c.r, expected.r) && close(c.g, expected.g) && close(c.b, expected.b);
  }

  std::unique_ptr<gm::Engine> engine;
  std::filesystem::path dataDir;
};

using gm::content::UiKit;

// Between cars: two upgrades the coins cover in the spending colour, the third offered for a video.
TEST_F(StorePicturesTest, TheUpgradeButtonsUnderTheWaitingCar) {
  Start(0, 150, 2);  // earnings' next level costs 400
  auto shot = Picture("upgrades.png");
  ASSERT_TRUE(shot);
  for (const char* b : {"polishingButton", "paintingButton", "earningsButton"})
    ASSERT_TRUE(gm::UiEvents::FindElement(b)) << b;
  // Between the pill's icon and its caption.
  EXPECT_TRUE(Near(At(*shot, "polishingButton/availableVariant", -50), UiKit::Accent().face));
  EXPECT_TRUE(Near(At(*shot, "paintingButton/availableVariant", -50), UiKit::Accent().face));
  EXPECT_TRUE(Near(At(*shot, "earningsButton/adsVariant", -50), UiKit::VideoStyle().face));
  EXPECT_TRUE(gm::UiEvents::FindElement("tapToPlay"));
}

// After a sale: the shop over the garage, the first car to buy in the spending colour, a dearer one for a
// video.
TEST_F(StorePicturesTest, TheCarShopAfterASale) {
  Start(-1, 700);
  engine->Run(60);  // the list scrolls to its target
  auto shot = Picture("car_shop.png");
  ASSERT_TRUE(shot);
  ASSERT_TRUE(gm::UiEvents::FindElement("objectsShop"));
  EXPECT_TRUE(Near(At(*shot, "car_0/available", -22), UiKit::Accent().face));
  EXPECT_TRUE(Near(At(*shot, "car_2/ads", -22), UiKit::VideoStyle().face));
}

// The settings panel slid out under the gear with its two switches, vibrations (on) and below it reminders
// (off until the player agrees), their captions beside them.
TEST_F(StorePicturesTest, TheSettingsPanel) {
  Start(0, 0);
  ASSERT_TRUE(gm::UiEvents::ClickByName("settingsIcon"));
  engine->Run(120);
  auto shot = Picture("settings.png");
  ASSERT_TRUE(shot);
  ASSERT_TRUE(gm::UiEvents::FindElement("settingsPanel"));
  EXPECT_TRUE(Near(At(*shot, "buttonON", 21, 21), UiKit::Good));  // a corner of the mark, beside its tick
  gm::Vector2 caption, panel;
  ASSERT_TRUE(gm::UiEvents::CenterOf("vibrationsCaption", caption));
  ASSERT_TRUE(gm::UiEvents::CenterOf("settingsPanel", panel));
  EXPECT_LT(caption.x, panel.x - 100) << "the caption slid out beside the panel";
  gm::Vector2 vibrations, reminders, remindersCaption;
  ASSERT_TRUE(gm::UiEvents::CenterOf("vibrationsButton", vibrations));
  ASSERT_TRUE(gm::UiEvents::CenterOf("notificationsConsentButton", reminders));
  ASSERT_TRUE(gm::UiEvents::CenterOf("notificationsCaption", remindersCaption));
  EXPECT_NEAR(reminders.x, vibrations.x, 2);
  EXPECT_GT(std::abs(reminders.y - vibrations.y), 100) << "one row below the other";
  EXPECT_LT(remindersCaption.x, panel.x - 100);
  EXPECT_FALSE(gm::UiEvents::FindElement("notificationsConsentButton/activeIcon"));
}

}  // namespace
}  // namespace Gearmend::test
