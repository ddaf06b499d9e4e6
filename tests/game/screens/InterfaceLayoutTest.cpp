// The interface's layout at phone size: every caption fits its box, and elements that are on the screen at
// the same time do not cover each other.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PanelKit.h"
#include "game/core/GameFixture.h"
#include "game/screens/InterfaceBuilder.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvents.h"

namespace Gearmend::test {
namespace {

class InterfaceLayoutTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_NE(StartManager(), nullptr);
    root = InterfaceBuilder::Build(nullptr).root;
    ASSERT_NE(root, nullptr);
    Frames(2);
    canvas = root->sceneObject().GetComponent<gm::Canvas>();
    ASSERT_NE(canvas, nullptr);
  }
  // The element of that name anywhere under the interface, shown or not.
  static gm::RectTransform* Find(gm::SceneObject& at, const std::string& name) {
    if (at.Name() == name) return dynamic_cast<gm::RectTransform*>(&at.transform());
    for (int i = 0; i < at.ChildCount(); ++i)
      if (gm::RectTransform* r = Find(*at.Child(i), name)) return r;
    return nullptr;
  }
  // Its rectangle in canvas units (1080 x 1920), moved up by `up` units.
  gm::Rect Box(const std::string& name, float up = 0) {
    gm::RectTransform* rt = Find(root->sceneObject(), name);
    EXPECT_NE(rt, nullptr) << name;
    if (!rt) return {};
    gm::Rect r = rt->ScreenRect();
    float k = canvas->scaleFactor();
    return {r.x / k, r.y / k + up, r.width / k, r.height / k};
  }
  static bool Overlap(const gm::Rect& a, const gm::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  }

  gm::RectTransform* root = nullptr;
  gm::Canvas* canvas = nullptr;
};

TEST_F(InterfaceLayoutTest, EveryCaptionFitsItsBox) {
  EXPECT_GT(ExpectCaptionsFit(root->sceneObject()), 50);  // the captions, titles and figures of every panel
}

// The coins display is not a button: a finger on it reaches the touch surface and works the car.
TEST_F(InterfaceLayoutTest, TheCoinsDisplayLetsTouchesThrough) {
  gm::Vector2 centre;
  ASSERT_TRUE(gm::UiEvents::CenterOf("coinsContainer", centre));
  for (gm::Graphic* g : gm::UiEvents::Get().RaycastAll(centre))
    for (gm::Transform* t = &g->transform(); t; t = t->parent())
      EXPECT_NE(t->sceneObject().Name(), "coinsContainer") << g->sceneObject().Name() << " takes the touch";
}

TEST_F(InterfaceLayoutTest, ElementsOnTheScreenTogetherDoNotCoverEachOther) {
  // The prompt moves up by this much for the dynamometer.
  const float dynoUp = 170;
  const std::vector<std::pair<std::string, std::string>> apart = {
      {"tapToPlay", "colors"},      // painting begins with both
      {"tapToPlay", "parameters"},  // a car waiting for its first touch
      {"tapToPlay", "previousStageButton"},
      {"tapToPlay", "nextStageButton"},
      {"tapToPlayHand", "tapToPlayLabel"},
      {"doneButton", "colors"},
      {"dynoGauge", "coinsContainer"},
      {"dynoGauge", "levelBar"},
      {"dynoGauge", "dynoPower"},
      {"summaryTop", "coinsContainer"},
      {"summaryTop", "powerContainer"},
      {"offers", "powerContainer"},
      {"takeOfferButton", "nextButton"},
      {"takeOfferButton", "bestButton"},
      {"multipliedButton", "normalButton"},
      {"multipliedButton", "powerContainer"},
      {"colorBuyAvailable", "colorAds"},
      {"colorAds", "colorPopupClose"},
      {"rimBuy", "rimVideo"},
      {"rimUse", "rimVideo"},
  };
  for (const auto& [a, b] : apart) EXPECT_FALSE(Overlap(Box(a), Box(b))) << a << " covers " << b;
  EXPECT_FALSE(Overlap(Box("tapToPlay", dynoUp), Box("dynoPower"))) << "the dynamometer's prompt";
  EXPECT_FALSE(Overlap(Box("tapToPlay", dynoUp), Box("dynoGauge"))) << "the dynamometer's prompt";
  // The summary's car turns in the band between its power figures and the offers or the reward buttons:
  // the preview camera draws it over the interface, so nothing may stand there.
  const float band = 280;
  float power = Box("powerContainer").y;
  EXPECT_GE(power - (Box("offers").y + Box("offers").height), band);
  EXPECT_GE(power - (Box("multipliedButton").y + Box("multipliedButton").height), band);
}

}  // namespace
}  // namespace Gearmend::test
