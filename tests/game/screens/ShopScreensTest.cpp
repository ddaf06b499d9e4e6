#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "PanelKit.h"
#include "content/ContentMaterials.h"
#include "content/GarageGenerator.h"
#include "content/WheelGenerator.h"
#include "game/core/CameraContainer.h"
#include "game/core/ColorContainer.h"
#include "game/core/Control.h"
#include "game/core/GameFixture.h"
#include "game/core/Layers.h"
#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "game/core/Services.h"
#include "game/screens/ColorButton.h"
#include "game/screens/ColorPopup.h"
#include "game/screens/ColorTypeButton.h"
#include "game/screens/Colors.h"
#include "game/screens/Dynamometer.h"
#include "game/screens/DynoTest.h"
#include "game/screens/RimsShop.h"
#include "game/screens/ShopScreens.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiEvents.h"

namespace Gearmend::test {
namespace {

// The look screens on a canvas over the test garage, with a video source the test answers.
class ShopScreensTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    gm::content::ContentMaterials::Register(6);
    gm::content::WheelGenerator::Register(6);
    ASSERT_NE(StartManager(), nullptr);
    Frames(2);
    canvas = MakeCanvas();
    panels = ShopScreens::Build(
        canvas->transform(), [this] { ++nextPhases; }, [this] { ++dones; });
    Services::VideoEnabled = true;
    Services::SetVideoSource([this](Video::Placement p, Services::VideoCallback callback) {
      asked.push_back(Video::placements[static_cast<size_t>(p)]);
      callback(answer);
    });
    Manager::OnColorRented.Subscribe([this] { ++rentals; });
    RimsShop::RimBought.Subscribe([this](int id) { bought.push_back(id); });
  }
  void TearDown() override {
    Services::SetVideoSource({});
    Services::VideoEnabled = true;
    GameFixture::TearDown();
  }
  // A real tap on the element of that name; false when no such element is shown.
  bool Tap(const std::string& name) {
    if (!gm::UiEvents::ClickByName(name)) return false;
    Frames(2);  // the press in one frame, the release in the next
    return true;
  }
  bool Shown(const std::string& name) { return gm::UiEvents::FindElement(name) != nullptr; }
  void Settle() { Frames(20); }

  gm::Canvas* canvas = nullptr;
  ShopScreens::Panels panels;
  VideoResult answer = VideoResult::Success;
  std::vector<std::string> asked;
  std::vector<int> bought;
  int rentals = 0, nextPhases = 0, dones = 0;
};

// ---- colours ----

TEST_F(ShopScreensTest, ALockedColourIsBoughtWhenTheCoinsCoverItAndRefusedOtherwise) {
  struct Case {
    int coins;
    bool buys;
  } cases[] = {{1999, false}, {2000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    Manager::Coins().SetValue(c.coins);
    Manager::SetColor(0);
    panels.colors->Show();
    Settle();
    ASSERT_TRUE(Tap("color_2"));  // solid red, 2,000, locked
    Settle();
    ASSERT_TRUE(panels.colorPopup->Active());
    EXPECT_EQ(Shown("colorBuyAvailable"), c.buys);
    EXPECT_EQ(Shown("colorBuyUnavailable"), !c.buys);
    EXPECT_TRUE(Shown("colorAds"));
    panels.colorPopup->Buy();  // the press the player would make on either button
    Settle();
    EXPECT_EQ(config->Colors()[2].Owned(), c.buys);
    EXPECT_EQ(Manager::ColorID(), c.buys ? 2 : 0);
    EXPECT_EQ(Manager::Coins().Value(), c.buys ? c.coins - 2000 : c.coins);
    EXPECT_EQ(panels.colorPopup->Active(), !c.buys) << "a refused purchase leaves the offer open";
    EXPECT_EQ(panels.colors->buttons()[2]->costContainer->activeSelf(), !c.buys);
    if (c.buys) {
      // Owned now: a tap applies it at once, without the pop-up, and costs nothing more.
      ASSERT_TRUE(Tap("color_0"));
      ASSERT_TRUE(Tap("color_2"));
      Settle();
      EXPECT_EQ(Manager::ColorID(), 2);
      EXPECT_FALSE(panels.colorPopup->Active());
      EXPECT_EQ(Manager::Coins().Value(), c.coins - 2000);
      break;
    }
    panels.colorPopup->Hide(true);
  }
  EXPECT_EQ(rentals, 0);
}

TEST_F(ShopScreensTest, AColourTriedByVideoIsLentForThisCarOnlyAndCountedOnce) {
  Manager::Coins().SetValue(0);
  Manager::SetColor(1);
  panels.colors->Show();
  Settle();
  ASSERT_TRUE(Tap("colorTypeMetallic"));
  ASSERT_TRUE(Tap("color_3"));
  Settle();
  ASSERT_TRUE(panels.colorPopup->Active());
  // A video that fails lends nothing and leaves the offer open.
  answer = VideoResult::Fail;
  ASSERT_TRUE(Tap("colorAds"));
  EXPECT_EQ(asked, std::vector<std::string>{"TRY_COLOR"});
  EXPECT_EQ(Manager::ColorID(), 1);
  EXPECT_EQ(rentals, 0);
  EXPECT_TRUE(panels.colorPopup->Active());
  answer = VideoResult::Success;
  ASSERT_TRUE(Tap("colorAds"));
  Settle();
  EXPECT_EQ(Manager::ColorID(), 3);
  EXPECT_EQ(rentals, 1);
  EXPECT_FALSE(panels.colorPopup->Active());
  EXPECT_TRUE(panels.colors->buttons()[3]->borrowed());
  EXPECT_FALSE(panels.colors->buttons()[3]->costContainer->activeSelf());
  EXPECT_FALSE(config->Colors()[3].Owned());
  // Taps on the lent colour apply it again without the pop-up and without another rental.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Tap("colorTypeSolid"));
    ASSERT_TRUE(Tap("color_0"));
    EXPECT_EQ(Manager::ColorID(), 0);
    ASSERT_TRUE(Tap("colorTypeMetallic"));
    ASSERT_TRUE(Tap("color_3"));
    Settle();
    EXPECT_EQ(Manager::ColorID(), 3);
    EXPECT_FALSE(panels.colorPopup->Active());
  }
  EXPECT_EQ(rentals, 1);
  EXPECT_EQ(asked.size(), 2u);
  // The sale gives the owned colour back, and the next painting offers the colour anew.
  Manager::OnObjectSold.Raise();
  EXPECT_EQ(Manager::ColorID(), 0);
  panels.colors->Show();
  Settle();
  EXPECT_FALSE(panels.colors->buttons()[3]->borrowed());
  ASSERT_TRUE(Tap("colorTypeMetallic"));
  EXPECT_TRUE(panels.colors->buttons()[3]->costContainer->activeSelf());
  ASSERT_TRUE(Tap("color_3"));
  Settle();
  EXPECT_TRUE(panels.colorPopup->Active());
  EXPECT_EQ(Manager::ColorID(), 0);
  EXPECT_EQ(rentals, 1);
}

TEST_F(ShopScreensTest, TheStripFollowsTheColoursOfTheTypeAndASingleColourNeedsNoDivision) {
  struct Case {
    PaintType type;
    int focus, count;
    float width, target;
  } cases[] = {{PaintType::Solid, 2, 3, 3 * 135 + 4 * 20, 1.0f},
               {PaintType::Solid, 1, 3, 485, 0.5f},
               {PaintType::Metallic, 3, 1, 135 + 2 * 20, 0.0f},
               {PaintType::Matte, 4, 1, 175, 0.0f}};
  panels.colors->Show();
  static_cast<gm::RectTransform&>(panels.colors->scroller->transform()).SetSizeDelta({170, 175});
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.focus);
    panels.colors->SetType(c.type);
    panels.colors->BeginFocus(c.focus);
    EXPECT_EQ(panels.colors->count(), c.count);
    EXPECT_FLOAT_EQ(panels.colors->container->sizeDelta().x, c.width);
    EXPECT_FLOAT_EQ(panels.colors->FocusTarget(), c.target);
    // Over a view narrower than the strip, the strip glides there by lerp with deltaTime x 5.
    panels.colors->scroller->SetHorizontalNormalizedPosition(0);
    Frames(1);
    if (c.count > 1) {
      EXPECT_NEAR(panels.colors->scroller->horizontalNormalizedPosition(), c.target * 5.0f / 60, 1e-3f);
    }
    Frames(60);
    float x = panels.colors->scroller->horizontalNormalizedPosition();
    EXPECT_TRUE(std::isfinite(x));
    for (const auto& b : panels.colors->buttons())
      EXPECT_EQ(b->sceneObject().activeSelf(), config->Colors()[static_cast<size_t>(b->id)].type == c.type);
  }
}

// The strip scrolls from a gap between two colours as from a colour, over a view narrower than the strip.
TEST_F(ShopScreensTest, TheStripScrollsFromAGapBetweenTwoColours) {
  panels.colors->Show();
  auto& view = static_cast<gm::RectTransform&>(panels.colors->scroller->transform());
  view.SetSizeDelta({300, 175});
  panels.colors->SetType(PaintType::Solid);
  Frames(60);  // the strip has glided to the worn colour
  std::vector<gm::Rect> shown;
  for (const auto& b : panels.colors->buttons())
    if (b->sceneObject().activeSelf())
      shown.push_back(static_cast<gm::RectTransform&>(b->transform()).ScreenRect());
  std::sort(shown.begin(), shown.end(), [](const gm::Rect& a, const gm::Rect& b) { return a.x < b.x; });
  gm::Rect area = view.ScreenRect();
  std::optional<gm::Vector2> gap;
  for (size_t i = 0; i + 1 < shown.size() && !gap; ++i) {
    gm::Vector2 at((shown[i].x + shown[i].width + shown[i + 1].x) / 2, shown[i].center().y);
    ASSERT_GT(shown[i + 1].x, shown[i].x + shown[i].width) << "a gap between the colours";
    if (area.Contains(at)) gap = at;
  }
  ASSERT_TRUE(gap) << "no gap between two colours in view";
  float before = panels.colors->scroller->horizontalNormalizedPosition();
  // Towards the far end, so the strip has room to move.
  gm::Vector2 step(before > 0.5f ? 20.0f : -20.0f, 0);
  gm::Vector2 to = PressAndMove(*gap, step);
  EXPECT_TRUE(panels.colors->scroller->dragging());
  gm::Input::Get().PointerUp(to);
  Frames(10);
  EXPECT_GT(std::fabs(panels.colors->scroller->horizontalNormalizedPosition() - before), 0.1f);
}

TEST_F(ShopScreensTest, TheTabsAndPricesFitTheirBoxes) {
  panels.colors->Show();
  Settle();
  EXPECT_GE(ExpectCaptionsFit(panels.colors->sceneObject()), 3 + static_cast<int>(config->Colors().size()));
}

TEST_F(ShopScreensTest, UnselectedTabsPulseWhileNoFingerIsDown) {
  panels.colors->Show();  // the current colour is solid: that tab stays still
  auto scale = [&](int tab) {
    return panels.colors->typeButtons()[static_cast<size_t>(tab)]->transform().localScale().x;
  };
  // Pulses 0.5 s and 0.7 s after the bar shows, then every 1.5 s, easing back towards 1.
  std::vector<float> metallic, matte;
  for (int f = 0; f < 150; ++f) {
    Frames(1);
    metallic.push_back(scale(1));
    matte.push_back(scale(2));
    EXPECT_EQ(scale(0), 1.0f);
  }
  auto peaks = [](const std::vector<float>& s) {
    std::vector<int> at;
    for (size_t i = 1; i < s.size(); ++i)
      if (s[i] > s[i - 1] + 0.05f) at.push_back(static_cast<int>(i));
    return at;
  };
  EXPECT_EQ(peaks(metallic), (std::vector<int>{29, 119}));
  EXPECT_EQ(peaks(matte), (std::vector<int>{41, 131}));
  EXPECT_NEAR(metallic[29], 1 + 0.2f * (1 - 2.0f / 60), 1e-3f) << "pops to 1.2 and starts easing back";
  EXPECT_NEAR(metallic[28], 1, 0.02f);
  // A finger on the screen stills the tabs at once; its lift restarts the pulses half a second later.
  Control::Report(true);
  Frames(1);
  EXPECT_EQ(scale(1), 1.0f);
  Frames(60);
  EXPECT_EQ(scale(1), 1.0f);
  EXPECT_EQ(scale(2), 1.0f);
  Control::Report(false);
  Frames(20);
  EXPECT_EQ(scale(1), 1.0f);
  Frames(11);
  EXPECT_GT(scale(1), 1.1f);
}

TEST_F(ShopScreensTest, VideoChoicesAreOfferedOnlyWhereVideosAreEnabled) {
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled);
    Services::VideoEnabled = enabled;
    panels.colorPopup->BindAndShow(config->Colors()[4], 4, {});
    Settle();
    EXPECT_EQ(Shown("colorAds"), enabled);
    panels.colorPopup->GetFree();
    panels.colorPopup->Hide(true);
    panels.rimsShop->Show();
    panels.rimsShop->Change(1);
    Settle();
    EXPECT_EQ(Shown("rimVideo"), enabled);
    panels.rimsShop->GetFree();
    panels.rimsShop->Hide(true);
  }
  // The disabled round asked for no video.
  EXPECT_EQ(asked, (std::vector<std::string>{"TRY_COLOR", "UNLOCK_WHEEL"}));
}

// ---- rims ----

TEST_F(ShopScreensTest, RimPricesGoByThrees) {
  const int prices[][2] = {{0, 0},     {1, 1000},  {3, 1000},   {4, 5000},   {6, 5000},
                           {7, 10000}, {9, 10000}, {10, 20000}, {40, 20000}, {-1, 0}};
  for (auto [id, price] : prices) EXPECT_EQ(RimsShop::Price(id), price) << id;
}

TEST_F(ShopScreensTest, BrowsingWrapsAndShowsTheChoiceForTheRim) {
  Manager::Coins().SetValue(3000);
  panels.rimsShop->Show();
  Settle();
  EXPECT_EQ(panels.rimsShop->id(), 0);
  EXPECT_TRUE(Shown("rimUse"));
  EXPECT_FALSE(Shown("rimBuy"));
  EXPECT_FALSE(Shown("rimVideo"));
  ASSERT_TRUE(Tap("rimsPrevious"));
  EXPECT_EQ(panels.rimsShop->id(), 5) << "left of rim 0 is the last rim";
  EXPECT_EQ(panels.rimsShop->value(), 5000);
  EXPECT_FALSE(Shown("rimBuy"));
  EXPECT_TRUE(Shown("rimBuyUnavailable"));
  EXPECT_EQ(panels.rimsShop->valueLabels[0]->text(), "5,000");
  ASSERT_TRUE(Tap("rimsNext"));
  EXPECT_EQ(panels.rimsShop->id(), 0) << "right of the last rim is rim 0";
  ASSERT_TRUE(Tap("rimsNext"));
  EXPECT_EQ(panels.rimsShop->id(), 1);
  EXPECT_TRUE(Shown("rimBuy"));
  EXPECT_TRUE(Shown("rimVideo"));
  EXPECT_EQ(panels.rimsShop->valueLabels[0]->text(), "1,000");
  // The rim is a model in front of the preview camera, drawn into the panel's picture.
  gm::SceneObject* wheel = panels.rimsShop->wheel();
  ASSERT_NE(wheel, nullptr);
  Manager::CameraContainer* rig = Manager::Camera();
  EXPECT_EQ(&wheel->transform().parent()->sceneObject(), &rig->previewTransform->sceneObject());
  EXPECT_EQ(wheel->layer(), Layers::Preview());
  EXPECT_LT(glm::length(wheel->transform().localPosition() - gm::Vector3(0, 0, 2)), 1e-5f);
  EXPECT_EQ(rig->Input()->targetTexture(), panels.rimsShop->texture());
  EXPECT_TRUE(rig->Input()->enabled());
  EXPECT_EQ(panels.rimsShop->previewImage->texture().get(),
            static_cast<gm::Texture*>(panels.rimsShop->texture().get()));
  panels.rimsShop->Hide(false);
  Frames(2);
  EXPECT_EQ(panels.rimsShop->wheel(), nullptr);
  EXPECT_EQ(rig->Input()->targetTexture(), nullptr);
  // The shop remembers the rim between showings.
  panels.rimsShop->Show();
  EXPECT_EQ(panels.rimsShop->id(), 1);
}

TEST_F(ShopScreensTest, TakingARimActsOnceEvenWhenPressedTwiceInTheFade) {
  struct Case {
    int rim, coins;
    const char* button;
    bool takes;
  } cases[] = {{0, 0, "rimUse", true}, {1, 1500, "rimBuy", true}, {1, 999, "rimBuy", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rim * 10000 + c.coins);
    Manager::WheelId().SetValue(-1);
    Manager::Coins().SetValue(c.coins);
    nextPhases = 0;
    bought.clear();
    panels.rimsShop->Show();
    while (panels.rimsShop->id() != c.rim) panels.rimsShop->Change(1);
    Settle();
    EXPECT_EQ(Tap(c.button), c.takes);
    if (!c.takes) panels.rimsShop->Buy();  // the disabled button's action, pressed anyway
    // A second press in the fade, by the button's action and by a tap.
    panels.rimsShop->Buy();
    Tap(c.button);
    Settle();
    EXPECT_EQ(nextPhases, c.takes ? 1 : 0);
    EXPECT_EQ(bought, c.takes ? std::vector<int>{c.rim} : std::vector<int>{});
    EXPECT_EQ(Manager::WheelId().Value(), c.takes ? c.rim : -1);
    EXPECT_EQ(Manager::Coins().Value(), c.takes ? c.coins - RimsShop::Price(c.rim) : c.coins);
    EXPECT_EQ(panels.rimsShop->Active(), !c.takes);
    panels.rimsShop->Hide(true);
  }
}

TEST_F(ShopScreensTest, AFreeRimTakesAWatchedVideo) {
  Manager::Coins().SetValue(0);
  Manager::WheelId().SetValue(-1);
  panels.rimsShop->Show();
  panels.rimsShop->Change(1);
  panels.rimsShop->Change(1);
  Settle();
  answer = VideoResult::Fail;
  ASSERT_TRUE(Tap("rimVideo"));
  EXPECT_EQ(Manager::WheelId().Value(), -1);
  EXPECT_EQ(nextPhases, 0);
  EXPECT_TRUE(panels.rimsShop->Active());
  answer = VideoResult::Success;
  ASSERT_TRUE(Tap("rimVideo"));
  panels.rimsShop->GetFree();
  Settle();
  EXPECT_EQ(asked, (std::vector<std::string>{"UNLOCK_WHEEL", "UNLOCK_WHEEL"}));
  EXPECT_EQ(Manager::WheelId().Value(), 2);
  EXPECT_EQ(Manager::Coins().Value(), 0);
  EXPECT_EQ(nextPhases, 1);
  EXPECT_EQ(bought, std::vector<int>{2});

  // A video still open when the rim is bought answers into a closed shop: nothing more is taken.
  Manager::WheelId().SetValue(-1);
  Manager::Coins().SetValue(5000);
  nextPhases = 0;
  bought.clear();
  Services::VideoCallback late;
  Services::SetVideoSource([&](Video::Placement, Services::VideoCallback cb) { late = std::move(cb); });
  panels.rimsShop->Show();
  Settle();
  panels.rimsShop->GetFree();
  ASSERT_TRUE(late);
  ASSERT_TRUE(Tap("rimBuy"));
  late(VideoResult::Success);
  Settle();
  EXPECT_EQ(nextPhases, 1);
  EXPECT_EQ(bought, std::vector<int>{2});
  EXPECT_EQ(Manager::Coins().Value(), 5000 - RimsShop::Price(2));
}

TEST_F(ShopScreensTest, WithOneRimOrNoneBrowsingStaysOnRimZero) {
  for (int count : {1, 0}) {
    config->wheelsCount = count;
    panels.rimsShop->Show();
    panels.rimsShop->Change(1);
    EXPECT_EQ(panels.rimsShop->id(), 0);
    panels.rimsShop->Change(-1);
    EXPECT_EQ(panels.rimsShop->id(), 0);
    EXPECT_EQ(panels.rimsShop->value(), 0);
    panels.rimsShop->Hide(true);
  }
}

// ---- dyno screen ----

class DynoScreenTest : public ShopScreensTest {
 protected:
  void SetUp() override {
    ShopScreensTest::SetUp();
    Manager::DynamometerUnlocked().SetValue(true);
    car = Manager::RepairableObject();
    ASSERT_NE(car, nullptr);
    car->power = 150;
    Manager::SetPhase(3);
    ASSERT_EQ(Manager::Phase(), 3);
    Frames(60);  // the fade into the dynamometer room
    dyno = panels.dynoTest;
    dyno->SetActive(true);
  }
  // The countdown's label as shown ("" when hidden).
  std::string Label() {
    gm::Label* l = dyno->countdown.Get();
    return l->sceneObject().activeSelf() ? l->text() : "";
  }
  friend float RevsAfterLaunch(DynoScreenTest&, RepairableObject&, DynoTest&, float, int);
  RepairableObject* car = nullptr;
  DynoTest* dyno = nullptr;
};

float RevsAfterLaunch(DynoScreenTest& t, RepairableObject& car, DynoTest& dyno, float revs, int dropFrames) {
  Control::Report(true);
  dyno.StartCountdown();
  // The finger holds the revs where the case wants them until the launch.
  for (int f = 0; f < 200 && !car.DynoStarted(); ++f) {
    car.RPM = revs;
    t.Frames(1);
  }
  EXPECT_TRUE(car.DynoStarted());
  t.Frames(dropFrames);
  return car.RPM;
}

TEST_F(DynoScreenTest, TheCountdownsRunThreeTwoOneGoAndEndWithTheRun) {
  dyno->StartCountdown();
  float start = gm::Time::time();
  // The label's text at each change, with the time after the first touch.
  std::vector<std::pair<std::string, float>> steps;
  float runStart = -1, runEnd = -1;
  std::string last = "?";
  for (int f = 0; f < 60 * 9 && dones == 0; ++f) {
    Frames(1);
    float t = gm::Time::time() - start;
    if (Label() != last) {
      last = Label();
      steps.emplace_back(last, t);
    }
    if (runStart < 0 && car->DynoStarted()) runStart = t;
    if (runEnd < 0 && car->DynoFinished()) runEnd = t;
  }
  const std::vector<std::pair<std::string, float>> expected{
      {"3", 0.0f}, {"2", 0.4f}, {"1", 0.8f}, {"GO", 1.2f},  {"", 1.6f},
      {"3", 5.4f}, {"2", 5.8f}, {"1", 6.2f}, {"END", 6.6f}, {"", 7.0f}};
  ASSERT_EQ(steps.size(), expected.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(steps[i].first, expected[i].first) << i;
    EXPECT_NEAR(steps[i].second, expected[i].second, 0.04f) << i;
  }
  EXPECT_NEAR(runStart, 1.6f, 0.04f);
  EXPECT_NEAR(runEnd, 6.6f, 0.04f) << "END comes with the end of the five-second run";
  // 0.75 s after the run the panel fades and the manager leaves the room; its unloading ends the phase.
  EXPECT_EQ(dones, 1);
  EXPECT_FALSE(dyno->Active());
  EXPECT_GT(car->MeasuredPower, 0);
}

TEST_F(DynoScreenTest, ASecondStartRestartsTheCountdownFromThree) {
  dyno->StartCountdown();
  Frames(60);  // one second: "1" is up
  ASSERT_EQ(Label(), "1");
  dyno->StartCountdown();
  Frames(1);
  EXPECT_EQ(Label(), "3");
  Frames(70);
  EXPECT_FALSE(car->DynoStarted()) << "the run waits for the new countdown";
  Frames(30);
  EXPECT_TRUE(car->DynoStarted());
}

TEST_F(DynoScreenTest, TheRevCounterShowsTheRevsInStepsOfAHundred) {
  struct Case {
    float rpm;
    const char* text;
    float needle, fill;
  } cases[] = {{0, "0", 0, 0.14f},
               {1000, "1,000", -30, 0.14f + 0.76f / 9},
               {8499, "8,400", -8499.0f / 9000 * 270, 0.14f + 0.76f * 8499 / 9000},
               {12000, "12,000", -270, 0.9f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rpm);
    EXPECT_EQ(DynoTest::RevText(c.rpm), c.text);
    EXPECT_NEAR(DynoTest::NeedleAngle(c.rpm), c.needle, 1e-3f);
    EXPECT_NEAR(DynoTest::RevFill(c.rpm), c.fill, 1e-5f);
  }
  // The panel writes what the car's revs are (the car held still).
  car->SetEnabled(false);
  car->RPM = 8499;
  car->PowerRatio = 0.25f;
  Frames(1);
  EXPECT_EQ(dyno->rpmLabel->text(), "8,400");
  EXPECT_NEAR(dyno->rpmFill->fillAmount(), DynoTest::RevFill(car->RPM), 1e-4f);
  EXPECT_NEAR(dyno->powerBar->fillAmount(), car->PowerRatio, 1e-6f);
  float angle = gm::Rotation::ToEuler(dyno->rpmPointer->localRotation()).z;
  EXPECT_NEAR(std::remainder(angle - DynoTest::NeedleAngle(car->RPM), 360.0f), 0, 0.05f);
}

// The car's revs just after the clutch drop, for revs held at the given value until the countdown's GO.
float RevsAfterLaunch(DynoScreenTest& t, RepairableObject& car, DynoTest& dyno, float revs, int dropFrames);

TEST_F(DynoScreenTest, ALaunchInTheWindowAtGoKeepsThreeThousandRevs) {
  // The drop lasts 0.1 s after a good launch.
  EXPECT_NEAR(RevsAfterLaunch(*this, *car, *dyno, 7000, 7), 3000, 150);
}

TEST_F(DynoScreenTest, ALaunchAboveTheWindowFallsToOneThousand) {
  // The drop lasts 0.5 s after a bad launch.
  EXPECT_NEAR(RevsAfterLaunch(*this, *car, *dyno, 8200, 31), 1000, 150);
}

// ---- the roller rig ----

TEST_F(DynoScreenTest, TheRollersMoveToTheAxlesAndTurnUnderTheDrivenWheels) {
  gm::content::DynamometerParts parts = gm::content::GarageGenerator::BuildDynamometer();
  Dynamometer* rig = Dynamometer::Attach(parts);
  ASSERT_NE(rig, nullptr);
  Frames(1);
  EXPECT_NEAR(parts.front->position().z, car->wheelPositions[0].z, 1e-5f);
  EXPECT_NEAR(parts.back->position().z, car->wheelPositions[1].z, 1e-5f);
  EXPECT_NE(car->wheelPositions[0].z, 1.35f);
  ASSERT_NE(parts.light, nullptr);
  EXPECT_LT(gm::Rotation::Angle(parts.light->transform().rotation(), gm::Rotation::Euler(80, 0, 0)), 0.01f);
  struct Case {
    Drivetrain drivetrain;
    std::array<bool, 4> driven;
  } cases[] = {{Drivetrain::FWD, {true, false, false, true}},
               {Drivetrain::RWD, {false, true, true, false}},
               {Drivetrain::AWD, {true, true, true, true}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.drivetrain));
    car->drivetrain = c.drivetrain;
    for (auto& w : car->wheels) w.scale = 0.6f;
    car->WheelSpeed = 90;
    for (auto& list : parts.rolls)
      for (gm::Transform* r : list) r->SetLocalRotation(gm::Rotation::Identity());
    const int frames = 30;
    Frames(frames);
    // Half a second at 90 degrees a second of a 0.3 m wheel over 0.15 m rollers: 90 degrees the other way.
    for (size_t w = 0; w < 4; ++w)
      for (gm::Transform* r : parts.rolls[w]) {
        float turned = gm::Rotation::Angle(r->localRotation(), gm::Rotation::Identity());
        EXPECT_NEAR(turned, c.driven[w] ? 90.0f : 0.0f, 0.5f) << "wheel " << w;
        // The wheels turn forwards about +x; their rollers the other way.
        if (c.driven[w]) {
          EXPECT_LT(gm::Rotation::Angle(r->localRotation(), gm::Rotation::Euler(-90, 0, 0)), 0.5f) << w;
        }
      }
  }
}

}  // namespace
}  // namespace Gearmend::test
