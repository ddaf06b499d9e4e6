// The colour bar, the colour pop-up, the rims shop and the dyno screen over the real garage at 1080x1920,
// left as pictures under test-output/screens for a reviewer, with the checks that they show what they
// should.
#include <gtest/gtest.h>

#include <string>

#include "game/core/Control.h"
#include "game/core/Game.h"
#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "game/screens/ColorPopup.h"
#include "game/screens/Colors.h"
#include "game/screens/DynoTest.h"
#include "game/screens/RimsShop.h"
#include "game/screens/ShopScreens.h"
#include "platform/core/SceneObject.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneManager.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvents.h"
#include "support/PictureKit.h"

namespace Gearmend::test {
namespace {

class ShopScreensPictureTest : public PictureFixture {
 protected:
  void SetUp() override {
    Game::Register();
    ShopScreens::Register();
    StartEngine("gm-shop-pictures");
    gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
    engine->Run(30);
    gm::RectTransform& root = gm::RectTransform::Create("ShopCanvas");
    root.sceneObject().AddComponent<gm::Canvas>()->SetSortingOrder(10);
    panels = ShopScreens::Build(
        root, [this] { ++nextPhases; }, [] {});
  }

  ShopScreens::Panels panels;
  int nextPhases = 0;
};

TEST_F(ShopScreensPictureTest, TheColourBarAndItsOfferOverThePaintingCar) {
  Manager::DrillUnlocked().SetValue(true);
  Manager::SetPhase(1);
  panels.colors->Show();
  engine->Run(20);
  auto bar = Picture("colors.png");
  ASSERT_TRUE(bar);
  // Each sample shows its colour: the first free colour is blue.
  gm::Color32 first = At(*bar, "color_0");
  EXPECT_GT(first.b, first.r + 60) << "blue sample";
  ASSERT_TRUE(gm::UiEvents::ClickByName("colorTypeMetallic"));
  engine->Run(2);
  ASSERT_TRUE(gm::UiEvents::ClickByName("color_7"));
  engine->Run(20);
  ASSERT_TRUE(panels.colorPopup->Active());
  auto offer = Picture("color_popup.png");
  ASSERT_TRUE(offer);
  gm::Color32 sample = At(*offer, "colorImage");
  EXPECT_NEAR(sample.r, 0xA7, 8) << "the offered metallic's sample";
}

TEST_F(ShopScreensPictureTest, TheRimsShopDrawsTheRimIntoItsPicture) {
  Manager::Coins().SetValue(6000);
  panels.rimsShop->Show();
  panels.rimsShop->Change(1);
  engine->Run(30);
  auto shop = Picture("rims_shop.png");
  ASSERT_TRUE(shop);
  // The preview camera drew the rim: the middle of its picture is covered, its corners stay clear.
  auto rt = panels.rimsShop->texture();
  ASSERT_TRUE(rt);
  const int s = rt->width();
  gm::Color32 middle{}, corner{};
  ASSERT_TRUE(gm::Renderer::Get().ReadPixels(rt.get(), s / 2, s / 2, 1, 1, &middle));
  ASSERT_TRUE(gm::Renderer::Get().ReadPixels(rt.get(), 2, 2, 1, 1, &corner));
  EXPECT_GT(middle.a, 200);
  EXPECT_EQ(corner.a, 0);
  gm::Color32 onScreen = At(*shop, "rimPreview");
  EXPECT_NE(onScreen.b, At(*shop, "rimsShopPanel").b) << "the rim shows on the panel";
}

TEST_F(ShopScreensPictureTest, TheDynoScreenOverTheRollers) {
  Manager::DynamometerUnlocked().SetValue(true);
  Manager::SetPhase(3);
  engine->Run(90);
  ASSERT_EQ(Manager::Phase(), 3);
  panels.dynoTest->SetActive(true);
  RepairableObject* car = Manager::RepairableObject();
  ASSERT_NE(car, nullptr);
  // The finger on the screen from the first touch: revs up through the countdown and the run.
  Control::Report(true);
  panels.dynoTest->StartCountdown();
  engine->Run(static_cast<int>(60 * 5.5f));  // the closing countdown has begun
  auto dyno = Picture("dyno.png");
  ASSERT_TRUE(dyno);
  EXPECT_TRUE(car->DynoStarted());
  EXPECT_GT(car->RPM, 5000);
  EXPECT_EQ(panels.dynoTest->countdown->text(), "3");
  EXPECT_GT(panels.dynoTest->powerBar->fillAmount(), 0.2f);
  Control::Report(false);
  gm::SceneObject* rollers = gm::SceneObject::Find("front");
  ASSERT_NE(rollers, nullptr) << "the dynamometer room is loaded";
  EXPECT_NEAR(rollers->transform().position().z, car->wheelPositions[0].z, 1e-4f);
}

}  // namespace
}  // namespace Gearmend::test
