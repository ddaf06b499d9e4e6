// The settings panel and its vibration switch on the HUD, the rating prompt with the ad bridge's store
// review rule, and the platform stubs in the interface.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/GameFixture.h"
#include "game/core/Manager.h"
#include "game/core/Services.h"
#include "game/screens/HideOnAndroid.h"
#include "game/screens/InterfaceBuilder.h"
#include "game/screens/RateUs.h"
#include "game/screens/SettingsButton.h"
#include "game/screens/ShopScreens.h"
#include "game/screens/StoreNativeView.h"
#include "game/screens/UserInterface.h"
#include "kit/plinth/AdsFixture.h"
#include "platform/android/UrlOpener.h"
#include "platform/core/SceneObject.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvents.h"

namespace Gearmend::test {
namespace {

bool Visible(const std::string& name) {
  return gm::UiEvents::FindElement(name) != nullptr;
}

// ---- the settings panel on the HUD ----

class SettingsTest : public GameFixture {
 protected:
  void Start() {
    auto& store = gm::PreferenceStore::Instance();
    store.SetInt("object_id", 0);
    store.SetInt("game_count", 1);
    ASSERT_NE(StartManager(), nullptr);
    parts = InterfaceBuilder::Build(nullptr);
    ui = parts.ui;
    ASSERT_NE(ui, nullptr);
    settings = dynamic_cast<SettingsButton*>(ui->settingsButton.Get());
    ASSERT_NE(settings, nullptr);
    Frames(20);
  }
  bool Tap(const std::string& name) {
    bool ok = gm::UiEvents::ClickByName(name);
    Frames(2);
    return ok;
  }
  gm::Vector3 PanelAt() { return settings->panel->localPosition(); }

  InterfaceBuilder::Parts parts;
  UserInterface* ui = nullptr;
  SettingsButton* settings = nullptr;
};

// The gear slides the panel out (then its captions) and, tapped again, back in, the panel switched off
// at the end; hiding the button while the panel is out slides the panel closed too.
TEST_F(SettingsTest, TheGearSlidesThePanelOutAndBack) {
  Start();
  ASSERT_TRUE(Visible("settingsIcon"));
  EXPECT_FALSE(Visible("settingsPanel"));
  ASSERT_TRUE(Tap("settingsIcon"));
  EXPECT_TRUE(settings->shown());
  Frames(100);  // 1 s for the panel, 0.5 s for the captions
  EXPECT_TRUE(Visible("settingsPanel"));
  EXPECT_NEAR(PanelAt().y, settings->shownPosition.y, 1e-3f);
  EXPECT_NEAR(settings->labels[0]->localPosition().x, settings->labelShownPosition.x, 1e-3f);
  ASSERT_TRUE(Tap("settingsIcon"));
  EXPECT_FALSE(settings->shown());
  Frames(100);
  EXPECT_FALSE(Visible("settingsPanel"));
  EXPECT_NEAR(PanelAt().y, settings->hiddenPosition.y, 1e-3f);
  EXPECT_NEAR(settings->labels[0]->localPosition().x, settings->labelHiddenPosition.x, 1e-3f);

  // Out again, then the button goes (the car's first touch hides it): the panel goes with it.
  ASSERT_TRUE(Tap("settingsIcon"));
  Frames(100);
  ui->settingsButton->SetActive(false);
  EXPECT_FALSE(settings->shown());
  Frames(100);
  EXPECT_FALSE(Visible("settingsPanel"));
  EXPECT_NEAR(PanelAt().y, settings->hiddenPosition.y, 1e-3f);
}

// Opened again while it closes: the opening wins, and the closing's end does not switch the panel off.
TEST_F(SettingsTest, OpeningWhileThePanelClosesKeepsItOut) {
  Start();
  settings->Show();
  Frames(100);
  settings->Hide();
  Frames(10);
  settings->Show();
  Frames(150);
  EXPECT_TRUE(Visible("settingsPanel"));
  EXPECT_NEAR(PanelAt().y, settings->shownPosition.y, 1e-3f);
  EXPECT_NEAR(settings->labels[0]->localPosition().x, settings->labelShownPosition.x, 1e-3f);
}

// The vibration switch shows its "on" mark exactly while vibrations are on; a tap turns them over and the
// store keeps the choice.
TEST_F(SettingsTest, TheVibrationSwitchTurnsVibrationsOverAndKeepsIt) {
  Start();
  ASSERT_TRUE(Tap("settingsIcon"));
  Frames(100);
  ASSERT_TRUE(Manager::VibrationsEnabled().Value());
  EXPECT_TRUE(Visible("buttonON"));
  for (bool expected : {false, true, false}) {
    ASSERT_TRUE(Tap("vibrationsButton"));
    EXPECT_EQ(Manager::VibrationsEnabled().Value(), expected);
    EXPECT_EQ(Visible("buttonON"), expected);
    EXPECT_EQ(gm::PreferenceStore::Instance().GetString("vibrations_enabled", ""),
              expected ? "True" : "False");
  }
}

// The in-game store page of other platforms is in the interface but switched itself off when created: no
// script reaches it, and asked to show a game's page it opens nothing. An element switches off only with
// HideOnAndroid on it, built under a running interface as well.
TEST_F(SettingsTest, TheStoreViewIsInTheInterfaceButOffOnThisPlatform) {
  Start();
  ASSERT_NE(parts.panels, nullptr);
  gm::Transform* found = parts.panels->Find("storeNativeView");
  ASSERT_NE(found, nullptr);
  gm::SceneObject& view = found->sceneObject();
  EXPECT_NE(view.GetComponent<StoreNativeView>(), nullptr);
  EXPECT_NE(view.GetComponent<HideOnAndroid>(), nullptr);
  EXPECT_FALSE(view.activeSelf());
  EXPECT_FALSE(Visible("storeNativeView"));
  EXPECT_FALSE(gm::UiEvents::ClickByName("storeNativeView"));
  const size_t opened = gm::UrlOpener::Opened().size();
  const std::vector<std::string> shown = UserInterface::ScreensShown();
  StoreNativeView::ShowAppInStore("com.example.game");
  StoreNativeView::_ShowAppInStore("com.example.game", true);
  Frames(5);
  EXPECT_EQ(gm::UrlOpener::Opened().size(), opened);
  EXPECT_EQ(UserInterface::ScreensShown(), shown);
  EXPECT_FALSE(view.activeSelf());
  for (bool hide : {false, true}) {
    gm::RectTransform& element =
        gm::RectTransform::Create(hide ? "otherPlatformsOnly" : "everywhere", parts.panels);
    if (hide) element.sceneObject().AddComponent<HideOnAndroid>();
    Frames(1);
    EXPECT_EQ(Visible(element.sceneObject().Name()), !hide) << element.sceneObject().Name();
  }
}

// ---- the rating prompt ----

class RateUsTest : public Tarnwick::test::AdsFixture {
 protected:
  void Start(const std::string& storeVersion, const char* ratingEnabled) {
    StartAds();
    gm::SceneObject::Create("Services")->AddComponent<Services>();
    remote->Succeed({{"STORE_VERSION", storeVersion}, {"RATING_ENABLED", ratingEnabled}});
    Seconds(0.1);
    gm::RectTransform& root = gm::RectTransform::Create("canvas");
    root.sceneObject().AddComponent<gm::Canvas>();
    rate = ShopScreens::BuildRateUs(root);
  }
  void Show() {
    rate->Show([this] { ++hides; });
    Seconds(0.5);
  }
  RateUs* rate = nullptr;
  int hides = 0;
};

// The prompt asks only when the store is not reviewing this version, rating is on and the player has not
// rated; otherwise the flow goes straight on.
TEST_F(RateUsTest, ThePromptAsksOnlyWhenItMay) {
  struct Case {
    const char* name;
    const char* store;
    const char* rating;
    bool rated;
    bool asks;
  } cases[] = {
      {"may ask", "1.1.10", "TRUE", false, true},
      {"store reviewing a newer version", "1.1.9", "TRUE", false, false},
      {"rating off", "1.1.10", "FALSE", false, false},
      {"rated already", "1.2", "TRUE", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    hides = 0;
    if (c.rated) gm::PreferenceStore::Instance().SetString("rate_done", "True");
    Start(c.store, c.rating);
    Show();
    EXPECT_EQ(Visible("rateUs"), c.asks);
    EXPECT_EQ(hides, c.asks ? 0 : 1) << "the flow goes on at once when it may not ask";
    EXPECT_EQ(rate->shaking(), c.asks);
  }
}

// Rating opens the store's page once, remembers it and lets the flow go on; "later" only goes on.
TEST_F(RateUsTest, AcceptOpensTheStoreOnceAndIsRemembered) {
  Start("1.1.10", "TRUE");
  size_t opened = gm::UrlOpener::Opened().size();
  Show();
  ASSERT_TRUE(gm::UiEvents::ClickByName("rateUsLater"));
  Seconds(0.5);
  EXPECT_EQ(hides, 1);
  EXPECT_FALSE(Visible("rateUs"));
  EXPECT_EQ(gm::UrlOpener::Opened().size(), opened);
  Show();
  ASSERT_TRUE(gm::UiEvents::ClickByName("accept"));
  Seconds(0.5);
  EXPECT_EQ(hides, 2);
  EXPECT_EQ(gm::UrlOpener::Opened().size(), opened + 1);
  EXPECT_EQ(gm::PreferenceStore::Instance().GetString("rate_done", ""), "True");
  rate->Accept();  // a late second tap on the fading button
  EXPECT_EQ(gm::UrlOpener::Opened().size(), opened + 1);
  Show();
  EXPECT_FALSE(Visible("rateUs"));
  EXPECT_EQ(hides, 3);
}

}  // namespace
}  // namespace Gearmend::test
