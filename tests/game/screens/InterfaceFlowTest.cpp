// The heads-up display as a player meets it: the panels of a whole car in order, pressed by name through
// the pointer, the coin counter and the level bar, the sale's mends and the video buttons.
#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/CarTestKit.h"
#include "game/core/Control.h"
#include "game/core/GameFixture.h"
#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "game/core/Reward.h"
#include "game/core/Services.h"
#include "game/screens/InterfaceBuilder.h"
#include "game/screens/Offers.h"
#include "game/screens/RewardAnimation.h"
#include "game/screens/Summary.h"
#include "game/screens/ToolProgress.h"
#include "game/screens/UserInterface.h"
#include "platform/core/SceneObject.h"
#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/UiEvents.h"

namespace Gearmend::test {
namespace {

class InterfaceFlowTest : public GameFixture {
 protected:
  // Car 0 with a body of its own, so quality control finds the spots left unpainted.
  static void SetUpTestSuite() {
    GameFixture::SetUpTestSuite();
    RegisterTestCar("alpha", TestCar{});
  }
  // Stored progress, then the manager and the interface as the main scene builds them.
  void Start(int objectId, int gameCount, int toolCount, int exp = 0, int coins = 0) {
    auto& store = gm::PreferenceStore::Instance();
    store.SetInt("object_id", objectId);
    store.SetInt("game_count", gameCount);
    store.SetInt("tool_count", toolCount);
    store.SetInt("exp", exp);
    store.SetInt("coins", coins);
    ASSERT_NE(StartManager(), nullptr);
    ui = InterfaceBuilder::Build(nullptr).ui;
    ASSERT_NE(ui, nullptr);
    ui->hooks.showObjectsShop = [this](std::function<void()> done) {
      ++shops;
      if (done) done();
    };
    Manager::OnGameStarted.Subscribe([this](int) { ++starts; });
    Frames(2);
  }
  // Ends the engine and starts another on the same folder, as a restart of the app does.
  void Restart(int gameCount, int toolCount) {
    engine.reset();
    gm::PreferenceStore::Close();
    engine = std::make_unique<gm::Engine>();
    gm::AppFolders::SetPersistent(dataDir);
    int objectId = gm::PreferenceStore::Instance().GetInt("object_id", -1);
    shops = starts = 0;
    ASSERT_NE(StartManager(), nullptr);
    ui = InterfaceBuilder::Build(nullptr).ui;
    ui->hooks.showObjectsShop = [this](std::function<void()> done) {
      ++shops;
      if (done) done();
    };
    (void)objectId;
    (void)gameCount;
    (void)toolCount;
    Frames(2);
  }
  // Fully shown: on the screen and not fading.
  static bool Shown(const std::string& name) {
    gm::SceneObject* o = gm::UiEvents::FindElement(name);
    return o && gm::PanelGroup::EffectiveAlpha(*o) >= 0.999f;
  }
  // Runs frames until the element is fully shown (at most seconds of them).
  bool WaitShown(const std::string& name, float seconds = 5) {
    for (int i = 0; i < static_cast<int>(seconds * 60) && !Shown(name); ++i) Frames(1);
    return Shown(name);
  }
  // A tap on the element, as the pointer does it (press, release in the next frame).
  bool Tap(const std::string& name) {
    if (!WaitShown(name)) return false;
    bool ok = gm::UiEvents::ClickByName(name);
    Frames(2);
    return ok;
  }
  // The finger on the play area and off again.
  void Touch() {
    Control::Report(true);
    Frames(2);
    Control::Report(false);
    Frames(1);
  }
  std::string Text(const std::string& name) {
    gm::SceneObject* o = gm::UiEvents::FindElement(name);
    gm::Label* l = o ? o->GetComponent<gm::Label>() : nullptr;
    return l ? l->text() : "<none>";
  }
  // Brings the car to the summary with offers computed at precision p (as the finished car's picture
  // does, without taking one).
  void FinishCar(float p) { Manager::GameEnd(p); }

  UserInterface* ui = nullptr;
  int shops = 0, starts = 0, levelUps = 0;
};

// ---- the flow of one car ----

TEST_F(InterfaceFlowTest, AWholeCarGoesThroughItsPanelsInOrderIncludingQualityControlAndAToolUnlock) {
  Start(0, 2, 2);  // two games played: quality control is on; the next sale unlocks the dynamometer
  EXPECT_TRUE(WaitShown("tapToPlay"));
  EXPECT_EQ(ui->doneLabels[0]->text(), "PAINT");
  EXPECT_EQ(starts, 0);
  Touch();  // the first touch of the car, on the play area under the prompt
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(WaitShown("phaseControl"));
  EXPECT_FALSE(gm::UiEvents::FindElement("stageControl"));
  Manager::PhaseComplete();
  EXPECT_TRUE(WaitShown("stageControl"));
  ASSERT_TRUE(Tap("doneButton"));
  EXPECT_EQ(Manager::Phase(), 1);
  EXPECT_TRUE(WaitShown("colors"));
  EXPECT_TRUE(WaitShown("tapToPlay"));
  Touch();
  EXPECT_EQ(starts, 1) << "one start per car";
  EXPECT_TRUE(WaitShown("phaseControl"));
  EXPECT_EQ(Text("doneButtonLabel"), "DONE");
  Manager::PhaseComplete();
  EXPECT_TRUE(WaitShown("stageControl"));
  // The stage arrows are not under the colour bar: a press on each turns the car to another stage.
  for (const char* arrow : {"nextStageButton", "previousStageButton"}) {
    int stage = Manager::Stage();
    ASSERT_TRUE(Tap(arrow));
    EXPECT_NE(Manager::Stage(), stage) << arrow;
  }
  // The body is barely painted: quality control finds spots, the player carries on past them.
  ASSERT_TRUE(Tap("doneButton"));
  EXPECT_TRUE(WaitShown("qualityControl"));
  EXPECT_TRUE(WaitShown("inaccuracy", 3));
  EXPECT_EQ(Manager::Phase(), 1);
  ASSERT_TRUE(Tap("inaccuracy/continueButton"));
  // Wheels and dynamometer are locked: straight to the finished car.
  EXPECT_EQ(Manager::Phase(), 4);
  Manager::GameEnd(0.93f);
  EXPECT_TRUE(WaitShown("summary"));
  EXPECT_FALSE(gm::UiEvents::FindElement("normalButton")) << "the reward waits for the offers";
  EXPECT_TRUE(WaitShown("offers", 8));
  ASSERT_TRUE(Tap("takeOfferButton"));
  EXPECT_TRUE(WaitShown("normalButton"));
  EXPECT_EQ(Text("normalReward"), gm::NumberFormat::Grouped(Manager::Reward().Coins()));
  int coins = Manager::Coins().Value();
  int reward = Manager::Reward().Coins();
  ASSERT_TRUE(Tap("normalButton"));
  // The tool panel is chosen before the sale runs, as the summary fades out.
  EXPECT_TRUE(WaitShown("toolProgress"));
  Frames(30);
  EXPECT_EQ(Manager::Coins().Value(), coins + reward);
  EXPECT_EQ(Manager::ToolCount().Value(), 3);
  // Once the bar is full the unlocked tool turns in view, by name.
  ASSERT_TRUE(WaitShown("toolProgress/continueButton"));
  EXPECT_FLOAT_EQ(ui->toolProgress->bar->fillAmount(), 1.0f);
  EXPECT_EQ(Text("nameLabel"), "DYNAMOMETER");
  EXPECT_TRUE(gm::UiEvents::FindElement("tool0"));
  ASSERT_TRUE(Tap("toolProgress/continueButton"));
  Frames(20);
  EXPECT_EQ(shops, 1);
  std::vector<std::string> expected{"tapToPlay",      "parameters",  "phaseControl", "stageControl",
                                    "tapToPlay",      "colors",      "phaseControl", "stageControl",
                                    "qualityControl", "inaccuracy",  "background",   "summary",
                                    "offers",         "toolProgress"};
  EXPECT_EQ(UserInterface::ScreensShown(), expected);
}

// The loading cover over a video's wait: it says when it is up, and goes again when asked.
TEST_F(InterfaceFlowTest, TheLoadingCoverComesAndGoes) {
  Start(0, 0, 2);
  int appeared = 0;
  ui->ShowLoading([&] { ++appeared; });
  ASSERT_TRUE(WaitShown("loading"));
  Frames(2);
  EXPECT_EQ(appeared, 1);
  ui->HideLoading();
  Frames(60);
  gm::SceneObject* cover = gm::UiEvents::FindElement("loading");
  EXPECT_TRUE(!cover || gm::PanelGroup::EffectiveAlpha(*cover) < 0.001f);
}

// A message pop-up shows its texts and goes at a tap on its button.
TEST_F(InterfaceFlowTest, APopUpShowsItsTextsAndItsButtonClosesIt) {
  Start(0, 0, 2);
  ui->ShowPopUp("NO VIDEO", "Try again later.", "OK");
  ASSERT_TRUE(WaitShown("popUp"));
  EXPECT_EQ(Text("popUp/title"), "NO VIDEO");
  EXPECT_EQ(Text("popUp/message"), "Try again later.");
  ASSERT_TRUE(Tap("popUp/button"));
  Frames(60);
  gm::SceneObject* pop = gm::UiEvents::FindElement("popUp");
  EXPECT_TRUE(!pop || gm::PanelGroup::EffectiveAlpha(*pop) < 0.001f);
}

TEST_F(InterfaceFlowTest, ALevelUpDuringTheToolPanelShowsTheLevelPanelWithGoAndLoadsTheNextGarage) {
  Start(0, 1, 2, 990);  // the sale crosses the first level (1000) and unlocks the dynamometer
  Manager::OnLevelUp.Subscribe([this] { ++levelUps; });
  Touch();
  FinishCar(1.0f);
  ASSERT_TRUE(WaitShown("offers", 8));
  ASSERT_TRUE(Tap("takeOfferButton"));
  ASSERT_TRUE(Tap("normalButton"));
  ASSERT_TRUE(WaitShown("toolProgress"));
  EXPECT_FALSE(gm::UiEvents::FindElement("levelProgress"));
  Frames(40);  // the sale and its level-up, which comes once the unused assets are released
  EXPECT_EQ(levelUps, 1);
  ASSERT_TRUE(Tap("toolProgress/continueButton"));
  ASSERT_TRUE(WaitShown("levelProgress"));
  EXPECT_EQ(shops, 0);
  ASSERT_TRUE(WaitShown("levelProgress/continueButton"));
  EXPECT_EQ(Text("continueButtonLabel"), "GO");
  ASSERT_TRUE(Tap("levelProgress/continueButton"));
  Frames(20);
  EXPECT_EQ(shops, 1);
  EXPECT_EQ(Manager::Level(), 1);
}

TEST_F(InterfaceFlowTest, EveryToolUnlockedAndTheLastLevelGoStraightToTheShop) {
  Start(0, 9, 4, 7000);  // beyond the last threshold
  Touch();
  FinishCar(0.9f);
  ASSERT_TRUE(WaitShown("offers", 8));
  ASSERT_TRUE(Tap("takeOfferButton"));
  ASSERT_TRUE(Tap("normalButton"));
  Frames(60);
  EXPECT_EQ(shops, 1);
  EXPECT_FALSE(gm::UiEvents::FindElement("toolProgress"));
  EXPECT_FALSE(gm::UiEvents::FindElement("levelProgress"));
  // The bar stays full on the last level.
  EXPECT_EQ(Text("levelLabel"), "LEVEL 4");
  EXPECT_FLOAT_EQ(ui->levelBar->fillAmount(), 1);
}

// ---- the coin counter and the level bar ----

TEST_F(InterfaceFlowTest, TheCoinCounterRunsForHalfASecondAndALaterChangeRunsOnFromWhatIsShown) {
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // the format does not follow the locale
  Start(0, 1, 2, 0, 1000);
  EXPECT_EQ(Text("coinsLabel"), "1,000");
  Manager::Coins().SetValue(13000);
  Frames(15);  // a quarter of a second: about half way
  int half = ui->shownCoins();
  EXPECT_GT(half, 5000);
  EXPECT_LT(half, 9000);
  EXPECT_GT(ui->coinsContainer->localScale().x, 1.1f);  // the pop settles to 1
  Manager::Coins().SetValue(3000);                      // a purchase meanwhile: down from the value shown
  Frames(1);
  EXPECT_LE(std::abs(ui->shownCoins() - half), 600);
  Frames(40);
  EXPECT_EQ(ui->shownCoins(), 3000);
  EXPECT_EQ(Text("coinsLabel"), "3,000");
  EXPECT_FLOAT_EQ(ui->coinsContainer->localScale().x, 1);
  std::setlocale(LC_ALL, "C");
}

TEST_F(InterfaceFlowTest, TheLevelBarFillsBetweenTheThresholdsAndNamesTheLevel) {
  Start(0, 1, 2, 0);
  struct Case {
    int exp;
    const char* label;
    float fill;
  } cases[] = {{500, "LEVEL 1", 0.5f},
               {1000, "LEVEL 2", 0},
               {1750, "LEVEL 2", 0.5f},
               {6999, "LEVEL 4", 2499.0f / 2500}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exp);
    Manager::Exp().SetValue(c.exp);
    Frames(40);
    EXPECT_EQ(ui->shownExp(), c.exp);
    EXPECT_EQ(Text("levelLabel"), c.label);
    EXPECT_NEAR(ui->levelBar->fillAmount(), c.fill, 1e-3);
  }
}

// ---- the mends ----

TEST_F(InterfaceFlowTest, TheRewardAndTheOfferActOnceWhenPressedTwiceInOneFade) {
  Start(0, 1, 2);
  Touch();
  FinishCar(0.9f);
  ASSERT_TRUE(WaitShown("offers", 8));
  // Two presses while the offers fade out, and a best-offer video that answers after the page was taken:
  // one choice (the page taken), one completion.
  Services::VideoCallback answer;
  Services::SetVideoSource([&](Video::Placement, Services::VideoCallback cb) { answer = std::move(cb); });
  int completions = 0;
  Offers* offers = ui->offers.Get();
  offers->SetActiveImmediate(false);
  offers->Show([&] { ++completions; });
  Manager::Reward().offers = {300, 100, 200};
  Frames(12);
  offers->NextOffer();
  offers->NextOffer();
  offers->BestOffer();
  ASSERT_TRUE(answer);
  offers->Sell();
  offers->Sell();
  answer(VideoResult::Success);
  answer = nullptr;
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Manager::Reward().id, 2);
  ui->summary->SetRewardButtons();
  Frames(2);
  int games = Manager::GameCount().Value();
  int coins = Manager::Coins().Value();
  int reward = Manager::Reward().Coins();
  ui->summary->Sell(false);
  Frames(
      3);  // the coins fly; both buttons are still under the finger, and the multiplied one's video succeeds
  ui->summary->Sell(false);
  ui->summary->Sell(true);
  if (answer) answer(VideoResult::Success);  // no video needs asking for once the reward was taken
  EXPECT_EQ(ui->coinsAnimation->Animating(), 5) << "one flight of the normal reward's coins";
  Frames(90);
  EXPECT_EQ(Manager::GameCount().Value(), games + 1);
  EXPECT_EQ(Manager::Coins().Value(), coins + reward) << "paid as taken first, once";
  EXPECT_FALSE(ui->multiplied());
}

TEST_F(InterfaceFlowTest, ARewardTakenJustBeforeQuittingIsPaidAtTheNextStartAndOnlyOnce) {
  Start(0, 1, 2, 0, 100);
  Touch();
  FinishCar(0.9f);
  ASSERT_TRUE(WaitShown("offers", 8));
  ASSERT_TRUE(Tap("nextButton"));
  ASSERT_TRUE(Tap("takeOfferButton"));
  ASSERT_TRUE(WaitShown("normalButton"));
  const Reward chosen = Manager::Reward();
  ASSERT_TRUE(gm::UiEvents::ClickByName("normalButton"));
  Frames(2);  // the tap; the sale would run half a second later
  EXPECT_TRUE(gm::PreferenceStore::Instance().HasKey(UserInterface::PendingSaleKey));
  EXPECT_EQ(Manager::GameCount().Value(), 1);
  Restart(1, 2);
  EXPECT_EQ(Manager::Coins().Value(), 100 + chosen.Coins());
  EXPECT_EQ(Manager::GameCount().Value(), 2);
  EXPECT_EQ(Manager::ObjectId().Value(), -1);
  EXPECT_FALSE(gm::PreferenceStore::Instance().HasKey(UserInterface::PendingSaleKey));
  EXPECT_EQ(shops, 1);
  // And once only: another start has nothing more to pay.
  Restart(2, 3);
  EXPECT_EQ(Manager::Coins().Value(), 100 + chosen.Coins());
  EXPECT_EQ(Manager::GameCount().Value(), 2);
}

TEST_F(InterfaceFlowTest, AnEmptyGarageShowsNoPromptAndATouchStartsNothing) {
  Start(-1, 3, 2);
  Frames(10);
  EXPECT_FALSE(gm::UiEvents::FindElement("tapToPlay"));
  EXPECT_EQ(shops, 1);
  Touch();
  Frames(5);
  EXPECT_EQ(starts, 0);
  EXPECT_FALSE(ui->started());
  // A load event with the garage still empty brings no prompt, and a prompt left over takes no first touch.
  Manager::OnObjectLoad.Raise();
  Frames(30);
  EXPECT_FALSE(gm::UiEvents::FindElement("tapToPlay"));
  ui->tapToPlay->SetActiveImmediate(true);
  Touch();
  Frames(5);
  EXPECT_EQ(starts, 0);
  EXPECT_FALSE(ui->started());
}

// ---- rewarded videos ----

TEST_F(InterfaceFlowTest, VideoButtonsActOnlyOnSuccessAndAreNotOfferedWhenVideosAreOff) {
  VideoResult answer = VideoResult::Fail;
  int asked = 0;
  Services::SetVideoSource([&](Video::Placement, Services::VideoCallback cb) {
    ++asked;
    cb(answer);
  });
  Start(0, 1, 2);
  Touch();
  FinishCar(0.9f);
  ASSERT_TRUE(WaitShown("offers", 8));
  ASSERT_TRUE(Tap("nextButton"));
  ASSERT_TRUE(Tap("nextButton"));
  ASSERT_TRUE(Tap("bestButton"));  // a failed video: nothing changes, the offers stay
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(Shown("offers"));
  answer = VideoResult::Success;
  ASSERT_TRUE(Tap("bestButton"));
  EXPECT_EQ(Manager::Reward().id, Offers::BestOfferId());
  ASSERT_TRUE(WaitShown("multipliedButton"));
  answer = VideoResult::Fail;
  int coins = Manager::Coins().Value();
  ASSERT_TRUE(Tap("multipliedButton"));
  Frames(60);
  EXPECT_EQ(Manager::Coins().Value(), coins);
  EXPECT_TRUE(Shown("summary"));
  answer = VideoResult::Success;
  const Reward r = Manager::Reward();
  ASSERT_TRUE(Tap("multipliedButton"));
  Frames(60);
  EXPECT_EQ(Manager::Coins().Value(), coins + r.CoinsMultiplied());
  EXPECT_TRUE(ui->multiplied());

  // Videos off: neither the best offer nor the multiplied reward is offered.
  Restart(2, 3);
  Services::VideoEnabled = false;
  Manager::BuyObject(0, false);
  Frames(2);
  Touch();
  FinishCar(0.9f);
  ASSERT_TRUE(WaitShown("offers", 8));
  ASSERT_TRUE(Tap("nextButton"));
  ASSERT_TRUE(Tap("nextButton"));
  Frames(5);
  EXPECT_FALSE(gm::UiEvents::FindElement("bestButton"));
  ASSERT_TRUE(Tap("takeOfferButton"));
  ASSERT_TRUE(WaitShown("normalButton"));
  EXPECT_FALSE(gm::UiEvents::FindElement("multipliedButton"));
  Services::VideoEnabled = true;
}

}  // namespace
}  // namespace Gearmend::test
