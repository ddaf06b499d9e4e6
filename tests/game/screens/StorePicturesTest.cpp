// The upgrade buttons, the car shop and the settings panel on the real HUD over the real garage at
// 1080x1920, left as pictures under test-output/screens for a reviewer, with checks that they show what
// they should.
#include <gtest/gtest.h>

#include <string>

#include "content/UiKit.h"
#include "game/core/Manager.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/UiEvents.h"
#include "support/GameModules.h"
#include "support/PictureKit.h"

namespace Gearmend::test {
namespace {

class StorePicturesTest : public PictureFixture {
 protected:
  void SetUp() override {
    RegisterGameModules();
    StartEngine("gm-store-pictures");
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
