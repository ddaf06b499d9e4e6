// The upgrade buttons between cars and the car shop after a sale, pressed by name through the pointer on
// the test garage: prices, what a level does, the video offers and the one-purchase-at-a-time rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "PanelKit.h"
#include "game/core/Config.h"
#include "game/core/GameFixture.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "game/core/Parameter.h"
#include "game/core/Services.h"
#include "game/screens/ObjectButton.h"
#include "game/screens/ObjectsShop.h"
#include "game/screens/ParameterButton.h"
#include "game/screens/Parameters.h"
#include "game/screens/ShopScreens.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/math/Mathf.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Label.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiEvents.h"

namespace Gearmend::test {
namespace {

// The shops on a canvas over the test garage, with a video source the test answers.
class ShopsFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Services::VideoEnabled = true;
    Services::SetVideoSource([this](Video::Placement p, Services::VideoCallback callback) {
      asked.push_back(Video::placements[static_cast<size_t>(p)]);
      if (holdVideo)
        held = std::move(callback);
      else
        callback(answer);
    });
  }
  void TearDown() override {
    Services::SetVideoSource({});
    Services::VideoEnabled = true;
    GameFixture::TearDown();
  }
  void Start(int gameCount, int coins) {
    auto& store = gm::PreferenceStore::Instance();
    store.SetInt("game_count", gameCount);
    store.SetInt("coins", coins);
    store.SetInt("object_id", -1);  // the garage empty after a sale
    ASSERT_NE(StartManager(), nullptr);
    Frames(2);
    canvas = MakeCanvas();
    Manager::OnObjectLoad.Subscribe([this] { ++loads; });
  }
  static bool Shown(const std::string& name) {
    gm::SceneObject* o = gm::UiEvents::FindElement(name);
    return o && gm::PanelGroup::EffectiveAlpha(*o) >= 0.999f;
  }
  static bool Visible(const std::string& name) { return gm::UiEvents::FindElement(name) != nullptr; }
  bool WaitShown(const std::string& name) {
    for (int i = 0; i < 120 && !Shown(name); ++i) Frames(1);
    return Shown(name);
  }
  // A tap as the pointer makes it: press, release in the next frame.
  bool Tap(const std::string& name) {
    if (!WaitShown(name)) return false;
    bool ok = gm::UiEvents::ClickByName(name);
    Frames(2);
    return ok;
  }
  static std::string Text(const std::string& name) {
    gm::SceneObject* o = gm::UiEvents::FindElement(name);
    gm::Label* l = o ? o->GetComponent<gm::Label>() : nullptr;
    return l ? l->text() : "<none>";
  }

  gm::Canvas* canvas = nullptr;
  VideoResult answer = VideoResult::Success;
  bool holdVideo = false;
  Services::VideoCallback held;
  std::vector<std::string> asked;
  int loads = 0;
};

// ---- upgrades ----

class UpgradesTest : public ShopsFixture {
 protected:
  void Open(int gameCount, int coins) {
    Start(gameCount, coins);
    panel = ShopScreens::BuildParameters(canvas->transform());
    panel->Show();
    Frames(20);
  }
  // Which buttons show the video look, in the order polishing, painting, earnings.
  std::vector<bool> Offers() {
    std::vector<bool> out;
    for (const char* b : kButtons) out.push_back(Visible(std::string(b) + "/adsVariant"));
    return out;
  }
  static constexpr const char* kButtons[] = {"polishingButton", "paintingButton", "earningsButton"};
  Parameters* panel = nullptr;
};

// Each level costs 100 + 100 x L x (L + 1) / 2 and raises the parameter's factor: the button shows the
// price, a tap with exactly that many coins buys the level, flashes it and shows the next level's price.
TEST_F(UpgradesTest, EachLevelCostsItsPriceAndRaisesItsFactor) {
  Open(1, 0);
  struct Case {
    const char* button;
    Parameter& (*parameter)();
    std::vector<int> costs;      // levels 0, 1, ...
    std::vector<float> factors;  // after each level bought
  } cases[] = {
      {"polishingButton",
       &Manager::Polishing,
       {100, 200, 400, 700, 1100},
       {1.02f, 1.0396f, 1.0588f, 1.0777f, 1.0962f}},
      {"paintingButton", &Manager::Painting, {100, 200, 400}, {1.02f, 1.0396f, 1.0588f}},
      {"earningsButton", &Manager::Earnings, {100, 200, 400}, {1.0025f, 1.004994f, 1.007481f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    for (size_t level = 0; level < c.costs.size(); ++level) {
      SCOPED_TRACE(level);
      Manager::Coins().SetValue(c.costs[level]);
      panel->UpdateButtons();
      std::string b = c.button;
      EXPECT_EQ(Text(b + "/levelLabel"), "LEVEL " + std::to_string(level + 1));
      ASSERT_TRUE(Visible(b + "/availableVariant"));
      EXPECT_EQ(Text(b + "/availableVariantLabel"), gm::NumberFormat::Grouped(c.costs[level]));
      ASSERT_TRUE(Tap(b));
      EXPECT_EQ(c.parameter().Level(), static_cast<int>(level) + 1);
      EXPECT_EQ(Manager::Coins().Value(), 0);
      EXPECT_NEAR(c.parameter().Factor(), c.factors[level], 1e-4f);
      EXPECT_TRUE(Visible(b + "/highlight")) << "the bought level flashes";
      EXPECT_TRUE(Visible(b + "/levelUp"));
      EXPECT_EQ(Text(b + "/levelLabel"), "LEVEL " + std::to_string(level + 2));
    }
  }
  // The stored levels are the game's: the tool widens and the price grows by these factors.
  EXPECT_EQ(gm::PreferenceStore::Instance().GetInt("polishing", -1), 5);
  EXPECT_EQ(gm::PreferenceStore::Instance().GetInt("earnings", -1), 3);
  // The flash of the last purchase fades and its marker rises away, then both go.
  Frames(30);
  auto* flash = gm::UiEvents::FindElement("earningsButton/highlight");
  ASSERT_NE(flash, nullptr);
  EXPECT_LT(flash->GetComponent<gm::Graphic>()->color().a, 0.9f);
  Frames(240);
  EXPECT_FALSE(Visible("earningsButton/highlight"));
  EXPECT_FALSE(Visible("earningsButton/levelUp"));
}

TEST_F(UpgradesTest, ATapTheCoinsDoNotCoverChangesNothing) {
  Open(1, 99);
  Services::VideoEnabled = false;
  panel->UpdateButtons();
  ASSERT_TRUE(Visible("polishingButton/unavailableVariant"));
  ASSERT_TRUE(Tap("polishingButton"));
  EXPECT_EQ(Manager::Polishing().Level(), 0);
  EXPECT_EQ(Manager::Coins().Value(), 99);
  EXPECT_FALSE(Visible("polishingButton/highlight"));
  EXPECT_TRUE(asked.empty());
}

// With none affordable one button at a time is the video offer, turning from one showing to the next; with
// all affordable there is none and the turn stays; with videos off the turn moves on without an offer.
TEST_F(UpgradesTest, TheVideoOfferTurnsAcrossTheButtons) {
  Open(1, 0);
  panel->AdsIndexData().SetValue(0);
  panel->UpdateButtons();
  EXPECT_EQ(Offers(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(panel->AdsIndexData().Value(), 1);
  std::vector<std::vector<bool>> next = {{false, true, false}, {false, false, true}, {true, false, false}};
  for (const auto& expected : next) {
    panel->Hide(true);
    panel->Show();
    Frames(20);
    EXPECT_EQ(Offers(), expected);
    // Only the offer shakes: the others cannot be bought.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(panel->animations()[i].IsPlaying(), expected[i]) << i;
  }
  // All affordable: no offer, every button shakes, and the turn stays.
  Manager::Coins().SetValue(1000);
  panel->UpdateButtons();
  EXPECT_EQ(Offers(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(gm::PreferenceStore::Instance().GetInt(Parameters::DataKey, -1), 1);
  for (const auto& a : panel->animations()) EXPECT_TRUE(a.IsPlaying());
  // Videos off: the chosen button looks unavailable and stays still, the turn still moves on.
  Manager::Coins().SetValue(0);
  Services::VideoEnabled = false;
  panel->UpdateButtons();
  EXPECT_EQ(Offers(), (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(Visible("paintingButton/unavailableVariant"));
  EXPECT_FALSE(panel->animations()[1].IsPlaying());
  EXPECT_EQ(gm::PreferenceStore::Instance().GetInt(Parameters::DataKey, -1), 2);
}

// A stored turn out of range (negative, or beyond the buttons) is taken into range.
TEST_F(UpgradesTest, AStoredTurnOutOfRangeIsTakenIntoRange) {
  struct Case {
    int stored;
    std::vector<bool> offer;
    int next;
  } cases[] = {{-1, {false, false, true}, 0}, {-4, {false, false, true}, 0}, {7, {false, true, false}, 2}};
  Open(1, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    panel->AdsIndexData().SetValue(c.stored);
    panel->UpdateButtons();
    EXPECT_EQ(Offers(), c.offer);
    EXPECT_EQ(panel->AdsIndexData().Value(), c.next);
  }
}

// The offer takes a level for a watched video, free; a failed video gives nothing.
TEST_F(UpgradesTest, TheVideoOfferUpgradesOnlyForAWatchedVideo) {
  Open(1, 50);
  panel->AdsIndexData().SetValue(1);
  panel->UpdateButtons();
  ASSERT_TRUE(Visible("paintingButton/adsVariant"));
  answer = VideoResult::Fail;
  ASSERT_TRUE(Tap("paintingButton"));
  EXPECT_EQ(Manager::Painting().Level(), 0);
  answer = VideoResult::Success;
  panel->AdsIndexData().SetValue(1);
  panel->UpdateButtons();
  ASSERT_TRUE(Tap("paintingButton"));
  EXPECT_EQ(Manager::Painting().Level(), 1);
  EXPECT_EQ(Manager::Coins().Value(), 50) << "free";
  EXPECT_EQ(asked, (std::vector<std::string>{"UPG_PAINTING", "UPG_PAINTING"}));
}

TEST_F(UpgradesTest, NothingShowsBeforeTheFirstFinishedGame) {
  Open(0, 1000);
  EXPECT_FALSE(Visible("parameters"));
}

// ---- the car shop ----

class CarShopTest : public ShopsFixture {
 protected:
  void Open(int coins, bool video = true) {
    Start(1, coins);
    Services::VideoEnabled = video;
    shop = ShopScreens::BuildObjectsShop(canvas->transform());
    shop->Show({});
    Frames(20);
  }
  static std::string Look(int car) {
    std::string b = "car_" + std::to_string(car);
    std::string out;
    for (const char* look : {"available", "ads", "unavailable"})
      if (Visible(b + "/" + look)) out += (out.empty() ? "" : "+") + std::string(look);
    return out;
  }
  static bool Covered(int car) { return Visible("car_" + std::to_string(car) + "/loading"); }
  ObjectsShop* shop = nullptr;
};

// Every car shows its price; the coins decide between the buy look and, short of them, the video look
// (videos on) or the locked look (videos off).
TEST_F(CarShopTest, PricesAndLooksFollowTheCoinsAndTheVideoSwitch) {
  struct Case {
    int coins;
    bool video;
    std::vector<std::string> looks;  // cars 0, 1, 2
  } cases[] = {
      {0, true, {"available", "ads", "ads"}},
      {100, true, {"available", "available", "ads"}},
      {499, false, {"available", "available", "unavailable"}},
      {500, false, {"available", "available", "available"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.coins);
    TearDown();
    SetUp();
    Open(c.coins, c.video);
    for (int car = 0; car < 3; ++car) EXPECT_EQ(Look(car), c.looks[car]) << car;
    // The price on whichever priced look shows.
    if (c.looks[2] != "ads") {
      EXPECT_EQ(Text("car_2/" + c.looks[2] + "Label"), "500");
    }
    EXPECT_EQ(Text("car_1/nameLabel"), "BRAVO");
    ASSERT_EQ(shop->buttons().size(), 4u);
    for (auto& label : shop->buttons()[3]->valueLabels) EXPECT_EQ(label->text(), "2,000");
  }
}

// A card shows the car's records: stars, the best precision rounded up, the power in both units, and
// the picture of the finished car in the square size once there is one (the silhouette before).
TEST_F(CarShopTest, ACardShowsTheCarsRecordsAndItsFinishedPicture) {
  Start(1, 0);
  ObjectData& bravo = config->objects[1];
  bravo.Stars().SetValue(2);
  bravo.Record().SetValue(0.931f);
  bravo.Power().SetValue(150);
  gm::Texture2D picture(8, 8);
  ASSERT_TRUE(picture.SaveToPNG(bravo.IconPath().string()));
  shop = ShopScreens::BuildObjectsShop(canvas->transform());
  shop->Show({});
  Frames(20);
  EXPECT_TRUE(Visible("car_1/star0"));
  EXPECT_TRUE(Visible("car_1/star1"));
  EXPECT_FALSE(Visible("car_1/star2"));
  EXPECT_EQ(Text("car_1/percentageLabel"), "94%");
  EXPECT_EQ(Text("car_1/powerLabel"), "150 HP / 110 KW");
  ASSERT_TRUE(Visible("car_1/icon"));
  EXPECT_FALSE(Visible("car_1/placeholder"));
  auto* icon = dynamic_cast<gm::RectTransform*>(&gm::UiEvents::FindElement("car_1/icon")->transform());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->sizeDelta(), gm::Vector2(300, 300));
  // Never finished: no picture, no power.
  EXPECT_FALSE(Visible("car_2/icon"));
  EXPECT_TRUE(Visible("car_2/placeholder"));
  EXPECT_EQ(Text("car_2/powerLabel"), "");
  EXPECT_EQ(Text("car_2/percentageLabel"), "0%");
}

// A tap on a car the coins do not cover does nothing, on its card or its video button with videos off.
TEST_F(CarShopTest, ACarTheCoinsDoNotCoverIsNotBoughtByATap) {
  Open(499, false);
  ASSERT_TRUE(Tap("car_2"));
  Frames(30);
  EXPECT_EQ(Manager::ObjectId().Value(), -1);
  EXPECT_EQ(Manager::Coins().Value(), 499);
  EXPECT_FALSE(Covered(2));
  EXPECT_EQ(loads, 0);
}

// A double tap buys once: the second tap lands while the cover fades in, a third while the shop fades out
// after the purchase.
TEST_F(CarShopTest, ADoubleTapBuysTheCarOnce) {
  Open(250);
  // As the HUD does: the shop goes once the car is in.
  Manager::OnObjectLoad.Subscribe([this] { shop->Hide(false); });
  ASSERT_TRUE(gm::UiEvents::ClickByName("car_1/available"));
  Frames(2);
  ASSERT_TRUE(Covered(1));
  // Straight through the fading cover, as a quick second tap would be.
  gm::UiEvents::FindElement("car_1/available")->GetComponent<gm::Button>()->Click();
  shop->buttons()[1]->Clicked();
  Frames(60);
  EXPECT_EQ(Manager::ObjectId().Value(), 1);
  EXPECT_EQ(Manager::Coins().Value(), 150);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(ObjectButton::Purchasing(), nullptr);
  EXPECT_FALSE(Covered(1)) << "the cover goes once the car is in";
  // A tap that still reaches the list as it fades out.
  shop->buttons()[1]->Clicked();
  Frames(60);
  EXPECT_EQ(Manager::Coins().Value(), 150);
  EXPECT_EQ(loads, 1);
}

// Two car buttons tapped inside one cover fade: one purchase, the first; the other takes nothing.
TEST_F(CarShopTest, TwoCarsTappedInOneFadeMakeOnePurchase) {
  Open(700);
  ASSERT_TRUE(gm::UiEvents::ClickByName("car_1/available"));
  Frames(2);
  ASSERT_TRUE(Covered(1));
  shop->buttons()[2]->Clicked();
  shop->buttons()[0]->ClickedAd();
  EXPECT_FALSE(Covered(2));
  Frames(60);
  EXPECT_EQ(Manager::ObjectId().Value(), 1);
  EXPECT_EQ(Manager::Coins().Value(), 600);
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(Covered(2));
}

// A purchase that fails behind the cover (the coins went meanwhile) drops the cover and frees the shop.
TEST_F(CarShopTest, AFailedPurchaseDropsItsCoverAndTheShopStaysUsable) {
  Open(500);
  ASSERT_TRUE(gm::UiEvents::ClickByName("car_2/available"));
  Frames(2);
  ASSERT_TRUE(Covered(2));
  Manager::Coins().SetValue(120);
  Frames(60);
  EXPECT_EQ(Manager::ObjectId().Value(), -1);
  EXPECT_EQ(Manager::Coins().Value(), 120);
  EXPECT_FALSE(Covered(2));
  EXPECT_EQ(ObjectButton::Purchasing(), nullptr);
  shop->UpdateButtons();
  ASSERT_TRUE(Tap("car_1/available"));
  Frames(60);
  EXPECT_EQ(Manager::ObjectId().Value(), 1);
  EXPECT_EQ(Manager::Coins().Value(), 20);
}

// The video car: short of coins, a watched video takes the car for free as a free try; a failed video
// leaves the list as it was and the cover down.
TEST_F(CarShopTest, TheVideoCarIsTakenOnlyForAWatchedVideo) {
  Open(100);
  ASSERT_EQ(Look(2), "ads");
  answer = VideoResult::Fail;
  ASSERT_TRUE(Tap("car_2/ads"));
  Frames(30);
  EXPECT_EQ(Manager::ObjectId().Value(), -1);
  EXPECT_FALSE(Covered(2));
  answer = VideoResult::Success;
  ASSERT_TRUE(Tap("car_2/ads"));
  Frames(60);
  EXPECT_EQ(Manager::ObjectId().Value(), 2);
  EXPECT_EQ(Manager::Coins().Value(), 100);
  EXPECT_TRUE(Manager::FreeTry().Value());
  EXPECT_EQ(asked, (std::vector<std::string>{"UNLOCK_CAR", "UNLOCK_CAR"}));
  EXPECT_FALSE(Covered(2));
}

// A watched video that comes back while another car is being bought takes nothing.
TEST_F(CarShopTest, AVideoThatEndsDuringAPurchaseTakesNothing) {
  Open(100);
  holdVideo = true;
  ASSERT_TRUE(Tap("car_2/ads"));
  ASSERT_TRUE(held);
  ASSERT_TRUE(gm::UiEvents::ClickByName("car_1/available"));
  Frames(2);
  ASSERT_TRUE(Covered(1));
  held(VideoResult::Success);
  Frames(60);
  EXPECT_EQ(Manager::ObjectId().Value(), 1);
  EXPECT_EQ(loads, 1);
  EXPECT_FALSE(Manager::FreeTry().Value());
}

// The shop opens on the car the player most likely wants next: the first affordable car without a
// record, else the last affordable one before the first car out of reach; the list scrolls there and the
// button shakes only when it can be bought.
TEST_F(CarShopTest, TheShopFocusesTheCarMostLikelyWantedNext) {
  struct Case {
    const char* name;
    int coins;
    std::vector<float> records;  // cars 0, 1, 2
    int target;
    bool shakes;
    int charlie = 500;  // the third car's price
  } cases[] = {
      {"first without a record", 600, {0.9f, 0, 0}, 1, true},
      {"all affordable have records", 600, {0.9f, 0.8f, 0.7f}, 2, true},
      {"the last affordable before the first out of reach", 150, {0.9f, 0.8f, 0}, 1, true},
      {"nothing affordable but the free car, with a record", 0, {0.9f, 0, 0}, 0, true},
      // The third car is cheaper than the second: the walk has stopped at the second already.
      {"the first car out of reach ends the walk", 80, {0.9f, 0, 0}, 0, true, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Start(1, c.coins);
    for (size_t i = 0; i < c.records.size(); ++i) config->objects[i].Record().SetValue(c.records[i]);
    config->objects[2].value = c.charlie;
    shop = ShopScreens::BuildObjectsShop(canvas->transform());
    shop->Show({});
    // Only the target turns, back and forth.
    float turned = 0, others = 0;
    for (int f = 0; f < 90; ++f) {
      Frames(1);
      for (size_t i = 0; i < shop->buttons().size(); ++i) {
        float z = std::fabs(gm::Mathf::DeltaAngle(0, shop->buttons()[i]->transform().localEulerAngles().z));
        (static_cast<int>(i) == c.target ? turned : others) =
            std::max(static_cast<int>(i) == c.target ? turned : others, z);
      }
    }
    EXPECT_EQ(shop->targetIndex(), c.target);
    EXPECT_EQ(shop->shaking(), c.shakes);
    EXPECT_EQ(turned > 0.5f, c.shakes);
    EXPECT_EQ(others, 0.0f);
    EXPECT_TRUE(shop->focusing());
    float expected = 1 - static_cast<float>(c.target) / 3;
    EXPECT_NEAR(shop->FocusTarget(), expected, 1e-5f);
  }
}

// Without any car to buy the target is the first car and nothing scrolls or shakes.
TEST_F(CarShopTest, WithNoCarAvailableNothingScrollsOrShakes) {
  Start(1, 0);
  config->objects.erase(config->objects.begin());  // no free car left
  shop = ShopScreens::BuildObjectsShop(canvas->transform());
  Services::VideoEnabled = false;
  shop->Show({});
  Frames(60);
  EXPECT_EQ(shop->targetIndex(), 0);
  EXPECT_FALSE(shop->shaking());
  EXPECT_FALSE(shop->focusing());
}

// A shop of one car scrolls to the top, never to a position of 0 / 0.
TEST_F(CarShopTest, AShopWithOneCarKeepsAFinitePosition) {
  Start(1, 1000);
  config->objects.resize(1);
  shop = ShopScreens::BuildObjectsShop(canvas->transform());
  shop->Show({});
  Frames(60);
  ASSERT_EQ(shop->buttons().size(), 1u);
  EXPECT_TRUE(shop->focusing());
  EXPECT_EQ(shop->FocusTarget(), 1.0f);
  EXPECT_TRUE(std::isfinite(shop->scroller->verticalNormalizedPosition()));
}

// Dragging the list stops the automatic scroll until the next showing.
TEST_F(CarShopTest, DraggingTheListStopsTheAutomaticScroll) {
  Open(600);
  Frames(30);
  ASSERT_TRUE(shop->focusing());
  gm::Vector2 c;
  ASSERT_TRUE(gm::UiEvents::CenterOf("scroller", c));
  gm::Input::Get().PointerUp(PressAndMove(c, {0, 30}));
  Frames(1);
  EXPECT_FALSE(shop->focusing());
  EXPECT_EQ(Manager::ObjectId().Value(), -1) << "a drag over a card buys nothing";
  shop->Hide(true);
  shop->Show({});
  Frames(30);
  EXPECT_TRUE(shop->focusing());
}

// The whole list takes the drag, not only its cards: a finger that goes down in the gap between two
// cards or beside one scrolls the list as one on a card does, and buys nothing; a tap on a card still
// buys it while a tap in a gap does not.
TEST_F(CarShopTest, TheListScrollsFromAnyPointOfItsAreaAndOnlyACardTapBuys) {
  auto rectOf = [](const std::string& name) {
    gm::SceneObject* o = gm::UiEvents::FindElement(name);
    return o ? static_cast<gm::RectTransform&>(o->transform()).ScreenRect() : gm::Rect{};
  };
  struct Case {
    const char* name;
    gm::Vector2 (*at)(const gm::Rect& first, const gm::Rect& second);
    bool tapBuys;
  } cases[] = {
      {"on a card", [](const gm::Rect&, const gm::Rect& b) { return b.center(); }, true},
      {"in the gap between two cards",
       [](const gm::Rect& a, const gm::Rect& b) {
         // Screen rectangles grow upwards: the first card sits above the second.
         return gm::Vector2(b.center().x, (a.y + b.y + b.height) / 2);
       },
       false},
      {"beside a card", [](const gm::Rect&, const gm::Rect& b) { return gm::Vector2(b.x - 4, b.center().y); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Open(600);
    Frames(120);  // the automatic scroll has settled on its target
    gm::Rect first = rectOf("car_0"), second = rectOf("car_1"), view = rectOf("scroller");
    ASSERT_GT(first.y, second.y + second.height) << "a gap between the cards";
    gm::Vector2 from = c.at(first, second);
    ASSERT_TRUE(view.Contains(from));
    float before = shop->scroller->verticalNormalizedPosition();
    gm::Vector2 to = PressAndMove(from, {0, 20});
    EXPECT_TRUE(shop->scroller->dragging());
    auto& input = gm::Input::Get();
    input.PointerUp(to);
    Frames(30);
    EXPECT_GT(std::fabs(shop->scroller->verticalNormalizedPosition() - before), 0.05f);
    EXPECT_FALSE(shop->focusing());
    EXPECT_EQ(Manager::ObjectId().Value(), -1) << "a drag buys nothing";
    // A tap on the same spot, once the list is back where it was.
    shop->scroller->SetVerticalNormalizedPosition(before);
    input.PointerDown(from);
    Frames(1);
    input.PointerUp(from);
    Frames(60);
    EXPECT_EQ(Manager::ObjectId().Value(), c.tapBuys ? 1 : -1);
  }
}

}  // namespace
}  // namespace Gearmend::test
