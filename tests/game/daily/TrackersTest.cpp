/*
 * Checks how quest trackers turn game events into quest progress, failures, description texts and
 * availability for the draw. The fixture builds a quest around one tracker, and the tests then
 * raise the game's static events or change coins and car values by hand, reading the result from
 * the quest and from two feedback counters. The main test is a table that puts its trackers
 * through the same steps: count, ignore, discard, count again. The events and many of the values
 * are static and shared, so the order of the steps within a case matters, and quests are destroyed
 * before the next case begins.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../core/GameFixture.h"
#include "game/core/ColorContainer.h"
#include "game/core/Config.h"
#include "game/core/Painter.h"
#include "game/core/Parameter.h"
#include "game/core/RepairableObject.h"
#include "game/core/Replacer.h"
#include "game/daily/CarBuyingTracker.h"
#include "game/daily/CarSellingTracker.h"
#include "game/daily/CoinsAquiringTracker.h"
#include "game/daily/CoinsSpendingTracker.h"
#include "game/daily/ColorBuyingTracker.h"
#include "game/daily/IgnorePhaseTracker.h"
#include "game/daily/MultiColorPaintingTracker.h"
#include "game/daily/OfferDisplayingTracker.h"
#include "game/daily/PhasePrecisionTracker.h"
#include "game/daily/PhaseTimeTracker.h"
#include "game/daily/PowerTracker.h"
#include "game/daily/PrecisionTracker.h"
#include "game/daily/Quest.h"
#include "game/daily/RepairTimeTracker.h"
#include "game/daily/RimAttachingTracker.h"
#include "game/daily/RimBuyingTracker.h"
#include "game/daily/UpgradeTracker.h"
#include "game/screens/Offers.h"
#include "game/screens/RimsShop.h"
#include "platform/core/SceneObject.h"

namespace Gearmend::test {
namespace {

// The members are public because the case lambdas reach them through a TrackersTest&, which
// protected access would refuse even inside a test's derived class.
class TrackersTest : public GameFixture {
 public:
  void SetUp() override {
    GameFixture::SetUp();
    StartManager();
    Frames(2);
    car = Manager::RepairableObject();
    ASSERT_NE(car, nullptr);
    // Feedback is static and the listener captures this fixture, so TearDown has to unsubscribe it
    // before the fixture goes. A raise adds to fails or to reports, not to both.
    feedbackId =
        BaseEventTracker::Feedback.Subscribe([this](Quest*, bool failed) { (failed ? fails : reports)++; });
  }
  void TearDown() override {
    BaseEventTracker::Feedback.Unsubscribe(feedbackId);
    // Fixing is static and one case switches it on; the reset keeps it from leaking into the next
    // test if that case stops halfway.
    Manager::Fixing = false;
    GameFixture::TearDown();
  }
  // A quest of objective 100 (so it stays open) with tracker T, begun.
  template <class T>
  Quest* Begin(std::function<void(T&)> setup = {}, float multiplier = 1) {
    gm::SceneObject* o = gm::SceneObject::Create("quest");
    // Kept inactive until the tracker and the quest are both set up, so that setup's values and
    // the quest's data are in place when the object is activated and the quest begins.
    o->SetActive(false);
    T* t = o->AddComponent<T>();
    if (setup) setup(*t);
    Quest* q = o->AddComponent<Quest>();
    q->saveKey = "test";
    QuestData d;
    // Equal bounds leave no range to pick from, so the objective is exactly 100, the number the
    // description texts below rely on.
    d.minObjective = d.maxObjective = 100;
    d.tresholdsMultiplier = multiplier;
    q->datas = {d};
    o->SetActive(true);
    q->Begin(Difficulty::easy);
    // Holds the tracker begun last, as its base type; a case that needs the concrete fields casts
    // it back to the type its own begin used.
    tracker = t;
    return q;
  }
  // Lets a lambda that holds only a TrackersTest& run frames in the middle of its case.
  void Run(int frames) { Frames(frames); }
  RepairableObject* car = nullptr;
  BaseEventTracker* tracker = nullptr;
  int reports = 0, fails = 0;
  uint64_t feedbackId = 0;
};

// One row of the table. counts runs twice, first while the quest is tracked and again after it is
// discarded, so it must set up whatever it needs itself and be repeatable.
struct Case {
  const char* name;
  std::function<Quest*(TrackersTest&)> begin;
  std::function<void(TrackersTest&)> counts;   // what advances the quest
  int amount;                                  // by how much
  std::function<void(TrackersTest&)> ignored;  // what does not
  int ignoredFails;                            // failures that reports
};

TEST_F(TrackersTest, EachTrackerCountsItsEventIgnoresOthersAndStopsWithItsQuest) {
  const std::vector<Case> cases = {
      {"car buying", [](TrackersTest& t) { return t.Begin<CarBuyingTracker>(); },
       [](TrackersTest&) { Manager::OnObjectLoad.Raise(); }, 1,
       [](TrackersTest&) { Manager::OnObjectSold.Raise(); }, 0},
      {"car selling", [](TrackersTest& t) { return t.Begin<CarSellingTracker>(); },
       [](TrackersTest&) { Manager::OnObjectSold.Raise(); }, 1,
       [](TrackersTest&) { Manager::OnObjectLoad.Raise(); }, 0},
      {"coins acquired",
       [](TrackersTest& t) {
         // Set before the quest begins because the tracker measures from the coins it finds then:
         // 1000 to 1250 is a gain of 250. That passes the objective of 100, and progress is
         // expected to keep the whole amount.
         Manager::Coins().SetValue(1000);
         return t.Begin<CoinsAquiringTracker>();
       },
       [](TrackersTest&) { Manager::Coins().SetValue(Manager::Coins().Value() + 250); }, 250,
       [](TrackersTest&) {
         // A loss, 1250 to 1150, and then a write of the same value: neither is a gain, so
         // progress stays at 250.
         Manager::Coins().SetValue(Manager::Coins().Value() - 100);
         Manager::Coins().SetValue(Manager::Coins().Value());
       },
       0},
      {"coins spent",
       [](TrackersTest& t) {
         Manager::Coins().SetValue(1000);
         return t.Begin<CoinsSpendingTracker>();
       },
       [](TrackersTest&) { Manager::Coins().SetValue(Manager::Coins().Value() - 300); }, 300,
       [](TrackersTest&) { Manager::Coins().SetValue(Manager::Coins().Value() + 50); }, 0},
      {"colour bought or tried", [](TrackersTest& t) { return t.Begin<ColorBuyingTracker>(); },
       [](TrackersTest&) {
         // Two different events, one step of progress from each, which makes the 2 expected.
         ColorContainer::ColorBought.Raise();
         Manager::OnColorRented.Raise();
       },
       2, [](TrackersTest&) { Manager::OnObjectSold.Raise(); }, 0},
      {"phase ignored",
       [](TrackersTest& t) {
         return t.Begin<IgnorePhaseTracker>([](IgnorePhaseTracker& x) { x.phaseToIgnore = 1; });
       },
       [](TrackersTest& t) {
         // The default limit shows as 2% in the descriptions test, so a precision of 0.01 counts
         // as ignoring the phase, while the 0.5 used below is over it and fails.
         t.car->PhasePrecision = 0.01f;
         Manager::OnPhaseEnded.Raise(1);
       },
       1,
       [](TrackersTest& t) {
         Manager::OnPhaseEnded.Raise(0);  // another phase
         Manager::Fixing = true;
         Manager::OnPhaseEnded.Raise(1);  // while fixing
         Manager::Fixing = false;
         t.car->PhasePrecision = 0.5f;
         Manager::OnPhaseEnded.Raise(1);  // worked: a failure
       },
       1},
      {"several colours",
       [](TrackersTest& t) {
         return t.Begin<MultiColorPaintingTracker>([](MultiColorPaintingTracker& x) {
           // Asks for exactly as many colours as are in use now, so the first phase end meets the
           // target whatever that number is. Raising it by one later leaves the quest one short,
           // which neither counts nor reports a failure.
           x.colorsToUse = static_cast<int>(Painter::UsedColors().size());
         });
       },
       [](TrackersTest&) { Manager::OnPhaseEnded.Raise(1); }, 1,
       [](TrackersTest& t) {
         Manager::OnPhaseEnded.Raise(0);
         static_cast<MultiColorPaintingTracker*>(t.tracker)->colorsToUse += 1;  // one colour short
         Manager::OnPhaseEnded.Raise(1);
       },
       0},
      {"offer shown", [](TrackersTest& t) { return t.Begin<OfferDisplayingTracker>(); },
       [](TrackersTest&) { Offers::OfferDisplayed.Raise(); }, 1,
       [](TrackersTest&) { Manager::OnObjectSold.Raise(); }, 0},
      {"phase precision once per game",
       [](TrackersTest& t) {
         return t.Begin<PhasePrecisionTracker>([](PhasePrecisionTracker& x) { x.phase = 0; });
       },
       [](TrackersTest& t) {
         // Progress runs 0, 1, 1, then 2 after the new game. The failure at 0.5 does not use up
         // the game's one count, and it falls before failsBefore is taken, so it is not part of
         // ignoredFails.
         t.car->PhasePrecision = 0.5f;
         Manager::OnPhaseEnded.Raise(0);  // a failure, still open
         t.car->PhasePrecision = 0.85f;
         Manager::OnPhaseEnded.Raise(0);  // fixed and ended again: counts
         Manager::OnPhaseEnded.Raise(0);  // handled this game
         Manager::OnGameStarted.Raise(0);
         Manager::OnPhaseEnded.Raise(0);  // the next game counts again
       },
       2, [](TrackersTest&) { Manager::OnPhaseEnded.Raise(1); }, 0},
      {"phase in time",
       [](TrackersTest& t) {
         return t.Begin<PhaseTimeTracker>([](PhaseTimeTracker& x) {
           x.phase = 0;
           x.timeTreshold = 2;
         });
       },
       [](TrackersTest& t) {
         Manager::OnPhaseEnded.Raise(0);  // not begun: nothing judged
         Manager::OnGameStarted.Raise(0);
         t.car->PhasePrecision = 0.9f;  // at the threshold counts
         // Sixty frames are one second, inside the limit of 2; the 150 frames of the failing run
         // are 2.5 seconds and pass it.
         t.Run(60);
         Manager::OnPhaseEnded.Raise(0);  // in time and well
       },
       1,
       [](TrackersTest& t) {
         Manager::OnGameStarted.Raise(0);
         t.car->PhasePrecision = 0.5f;
         t.Run(150);                      // the time is up: judged then, a failure
         Manager::OnPhaseEnded.Raise(0);  // and not again at the end
       },
       1},
      {"dyno power", [](TrackersTest& t) { return t.Begin<PowerTracker>(); },
       [](TrackersTest& t) {
         // The default threshold is 80%, so 0.8 sits right on it and still counts. Below, phase 2
         // is not judged at all, and 0.5 in phase 3 gives the one failure.
         t.car->PowerRatio = 0.8f;
         Manager::OnPhaseEnded.Raise(3);
       },
       1,
       [](TrackersTest& t) {
         Manager::OnPhaseEnded.Raise(2);
         t.car->PowerRatio = 0.5f;
         Manager::OnPhaseEnded.Raise(3);
       },
       1},
      {"precision on target, bounds included",
       [](TrackersTest& t) {
         const float p = t.car->Precision();
         return t.Begin<PrecisionTracker>([p](PrecisionTracker& x) {
           // With the target 0.1 above the car's precision p and an error of 0.1, the range is p
           // to p + 0.2 and the car stands on its lower bound. Moving the target up by 0.25 makes
           // it p + 0.25 to p + 0.45, which p misses.
           x.targetScore = p + 0.1f;
           x.errorTreshold = 0.1f;
         });
       },
       [](TrackersTest&) { Manager::OnObjectSold.Raise(); }, 1,
       [](TrackersTest& t) {
         auto* x = static_cast<PrecisionTracker*>(t.tracker);
         x->targetScore += 0.25f;
         x->SetTresholds(x->quest(), 1);  // the sold car's precision is now below the range
         Manager::OnObjectSold.Raise();
       },
       0},
      {"repair in time",
       [](TrackersTest& t) {
         return t.Begin<RepairTimeTracker>([](RepairTimeTracker& x) {
           x.timeTreshold = 2;
           // A precision threshold of 0 leaves time as the deciding condition; the failing run
           // does the reverse, finishing at once but with a threshold of 2.
           x.precisionTreshold = 0;
         });
       },
       [](TrackersTest& t) {
         Manager::OnGameStarted.Raise(0);
         t.Run(60);
         Manager::OnGameComplete.Raise(1, 0);
       },
       1,
       [](TrackersTest& t) {
         static_cast<RepairTimeTracker*>(t.tracker)->precisionTreshold = 2;  // out of reach
         Manager::OnGameStarted.Raise(0);
         Manager::OnGameComplete.Raise(1, 0);
       },
       1},
      {"rim fitted", [](TrackersTest& t) { return t.Begin<RimAttachingTracker>(); },
       [](TrackersTest&) { Replacer::RimAttached.Raise(); }, 1,
       [](TrackersTest&) { RimsShop::RimBought.Raise(2); }, 0},
      {"rim bought", [](TrackersTest& t) { return t.Begin<RimBuyingTracker>(); },
       [](TrackersTest&) {
         // Raised with 3 and then 1, yet progress is 2 and not 4: a raise counts once whatever its
         // number, and a raise with 0 does not count.
         RimsShop::RimBought.Raise(3);
         RimsShop::RimBought.Raise(1);
       },
       2, [](TrackersTest&) { RimsShop::RimBought.Raise(0); }, 0},
      {"upgrade",
       [](TrackersTest& t) {
         return t.Begin<UpgradeTracker>([](UpgradeTracker& x) { x.type = UpgradeTracker::Type::Painting; });
       },
       [](TrackersTest&) { Parameter::OnUpgrade.Raise(Manager::Painting().DataKey()); }, 1,
       [](TrackersTest&) { Parameter::OnUpgrade.Raise(Manager::Polishing().DataKey()); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases run in one test on the same fixture, so the counters must be cleared for each.
    reports = fails = 0;
    Quest* q = c.begin(*this);
    ASSERT_TRUE(tracker->Tracking());
    c.counts(*this);
    EXPECT_EQ(q->progress(), c.amount);
    // Progress has to be in the preference store as soon as it is made, without a separate save.
    EXPECT_EQ(gm::PreferenceStore::Instance().GetInt(q->ProgressKey()), c.amount);
    // Failures raised on purpose by counts are left out, so that ignoredFails covers the ignored
    // step alone.
    const int failsBefore = fails;
    c.ignored(*this);
    EXPECT_EQ(q->progress(), c.amount);
    EXPECT_EQ(fails - failsBefore, c.ignoredFails);
    // Discarded (the next day's draw): nothing counts any more.
    q->Discard();
    EXPECT_FALSE(tracker->Tracking());
    c.counts(*this);
    EXPECT_EQ(q->progress(), c.amount);
    gm::SceneObject::Destroy(&q->sceneObject());
    Frames(1);
  }
}

// The coins go 500, 200, 260. The fall moves the starting point down to 200, so the gain is 60,
// although the total is still below the 500 it began with.
TEST_F(TrackersTest, CoinTrackersMeasureFromTheCoinsAtTheStartOfTracking) {
  Manager::Coins().SetValue(500);
  Quest* q = Begin<CoinsAquiringTracker>();
  Manager::Coins().SetValue(200);  // spent while tracked: the next gain counts from here
  Manager::Coins().SetValue(260);
  EXPECT_EQ(q->progress(), 60);
  q->Discard();
  // The jump to 1000 happens between Discard and Continue and must not count. Continue keeps the
  // earlier 60 and measures from 1000, so 1010 adds 10 and gives 70.
  Manager::Coins().SetValue(1000);  // not tracked
  q->Continue();                    // tracking again from 1000
  Manager::Coins().SetValue(1010);
  EXPECT_EQ(q->progress(), 70);
}

TEST_F(TrackersTest, TimedCountsStopWithTheirQuest) {
  struct Timed {
    const char* name;
    std::function<void()> begin;
  } timed[] = {
      {"phase time",
       [this] {
         Begin<PhaseTimeTracker>([](PhaseTimeTracker& x) {
           x.phase = 0;
           x.timeTreshold = 1;
         });
       }},
      {"repair time", [this] { Begin<RepairTimeTracker>([](RepairTimeTracker& x) { x.timeTreshold = 1; }); }},
  };
  for (const auto& t : timed) {
    SCOPED_TRACE(t.name);
    t.begin();
    Quest* q = tracker->quest();
    Manager::OnGameStarted.Raise(0);
    q->Discard();  // finished or discarded with its count running
    // Cleared after Discard, so that what is counted is feedback from the frames that follow.
    // Those 120 frames are two seconds, well past both one-second limits.
    reports = fails = 0;
    Frames(120);
    EXPECT_EQ(reports + fails, 0) << "a stopped quest was judged";
    gm::SceneObject::Destroy(&q->sceneObject());
    Frames(1);
  }
}

TEST_F(TrackersTest, DescriptionsShowTheScaledThresholds) {
  // A threshold quest and the text it should show. multiplier repeats the value given to begin,
  // because the loop writes it into the quest's data again.
  struct Row {
    std::function<void()> begin;
    float multiplier;
    const char* description;
    const char* expected;
  };
  const std::vector<Row> rows = {
      {[this] { Begin<IgnorePhaseTracker>({}, 1); }, 1, "Under {0}%", "Under 2% for 100 times."},
      {[this] { Begin<IgnorePhaseTracker>({}, 1.5f); }, 1.5f, "Under {0}%", "Under 3% for 100 times."},
      {[this] { Begin<PhasePrecisionTracker>({}, 1.1f); }, 1.1f, "{0}%", "88% for 100 times."},
      {[this] { Begin<PowerTracker>({}, 1); }, 1, "{0}%", "80% for 100 times."},
      {[this] { Begin<PrecisionTracker>([](PrecisionTracker& x) { x.targetScore = 0.775f; }); }, 1,
       "about {0}%", "about 78% for 100 times."},
      {[this] { Begin<PhaseTimeTracker>([](PhaseTimeTracker& x) { x.timeTreshold = 90; }, 0.8f); }, 0.8f,
       "within {0} s", "within 72 s for 100 times."},
      {[this] {
         // The multiplier of 2 must leave the number of colours alone: 3 stays 3.
         Begin<MultiColorPaintingTracker>([](MultiColorPaintingTracker& x) { x.colorsToUse = 3; }, 2);
       },
       2, "{0} colours", "3 colours for 100 times."},
      {[this] { Begin<CarSellingTracker>(); }, 1, "sell {0}", "sell 1 for 100 times."},
  };
  for (const auto& r : rows) {
    r.begin();
    Quest* q = tracker->quest();
    q->description = r.description;
    q->datas[0].tresholdsMultiplier = r.multiplier;
    // The second round is what shows repeated scaling: if the multiplier were applied to an
    // already scaled value, 90 seconds would become 72 and then 57.6.
    q->Discard();
    q->Continue();  // thresholds set again from the stored data, scaled once from the base
    EXPECT_EQ(q->Description(), r.expected);
    gm::SceneObject::Destroy(&q->sceneObject());
    Frames(1);
  }
}

TEST_F(TrackersTest, LockedToolsAndOwnedColoursKeepTheirQuestsOutOfTheDraw) {
  Quest* rims = Begin<RimBuyingTracker>();
  Quest* fit = Begin<RimAttachingTracker>();
  Quest* power = Begin<PowerTracker>();
  Quest* colours = Begin<ColorBuyingTracker>();
  EXPECT_FALSE(rims->IsAvaible());
  EXPECT_FALSE(fit->IsAvaible());
  EXPECT_FALSE(power->IsAvaible());
  // A precondition for the end of the test: with three locked colours the colour quest can be
  // drawn, and buying one, which leaves two, must take it out.
  ASSERT_EQ(Manager::Config()->LockedColorsAmount(), 3);
  EXPECT_TRUE(colours->IsAvaible());
  // The drill opens both rim quests but not the power quest, which waits for the dynamometer.
  // Availability is asked again on the same quests, so it has to follow the current unlocks and
  // not those at the quest's start.
  Manager::DrillUnlocked().SetValue(true);
  EXPECT_TRUE(rims->IsAvaible());
  EXPECT_TRUE(fit->IsAvaible());
  EXPECT_FALSE(power->IsAvaible());
  Manager::DynamometerUnlocked().SetValue(true);
  EXPECT_TRUE(power->IsAvaible());
  // Enough coins for the purchase to go through; Buy reports success through its argument, and the
  // assertion stops the test if the colour was not bought.
  Manager::Coins().SetValue(100000);
  bool bought = false;
  Manager::Config()->Colors()[2].Buy(bought);
  ASSERT_TRUE(bought);
  EXPECT_FALSE(colours->IsAvaible());
}

}  // namespace
}  // namespace Gearmend::test
