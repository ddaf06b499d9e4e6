#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../core/GameFixture.h"
#include "game/daily/CarSellingTracker.h"
#include "game/daily/DailyQuests.h"
#include "game/daily/PhaseTimeTracker.h"
#include "game/daily/Quest.h"
#include "game/daily/QuestCatalogue.h"
#include "game/daily/RimBuyingTracker.h"
#include "platform/core/Console.h"
#include "platform/core/SceneObject.h"
#include "platform/core/WallClock.h"
#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"

namespace Gearmend::test {
namespace {

gm::PreferenceStore& Store() {
  return gm::PreferenceStore::Instance();
}

class DailyQuestsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Begin();
  }
  void TearDown() override {
    DailyQuests::NewQuestsSelected.Unsubscribe(drawId);
    GameFixture::TearDown();
  }
  // A run: a fresh engine on the same data folder, the manager and the clock in a fixed zone.
  void Begin() {
    gm::WallClock::SetZone(60);
    StartManager();
    drawId = DailyQuests::NewQuestsSelected.Subscribe([this] { draws[Today()]++; });
  }
  void NextRun() {
    DailyQuests::NewQuestsSelected.Unsubscribe(drawId);
    engine.reset();
    gm::PreferenceStore::Close();
    engine = std::make_unique<gm::Engine>();
    gm::AppFolders::SetPersistent(dataDir);
    Begin();
  }
  static std::string Today() { return DailyObject::Today().ToIso().substr(0, 10); }
  static void At(const char* local) {
    gm::WallClock::StartAt(gm::WallClock::ToUtc(*gm::LocalDateTime::ParseIso(local)));
  }
  // The daily quests with the game's catalogue (or the given one), initialised at the first frame.
  DailyQuests* Daily(void (*catalogue)(DailyQuests&) = &QuestCatalogue::Build) {
    gm::SceneObject* holder = gm::SceneObject::Create("dailyQuests");
    holder->SetActive(false);
    auto* d = holder->AddComponent<DailyQuests>();
    catalogue(*d);
    holder->SetActive(true);
    Frames(1);
    return d;
  }
  static std::vector<std::string> Names(const DailyQuests& d) {
    std::vector<std::string> out;
    for (Quest* q : d.selectedQuests()) out.push_back(q->saveKey);
    return out;
  }
  std::map<std::string, int> draws;  // draws per local calendar date
  uint64_t drawId = 0;
};

// Quests drawn exactly once per calendar day, whatever the clock does around midnight.
TEST_F(DailyQuestsTest, QuestsAreDrawnOncePerCalendarDay) {
  struct Step {
    const char* at;  // the clock is set here (nullptr: it runs on)
    int seconds;     // then the run goes on this long
    bool newRun;     // a new run (process) before the step
    bool focus;      // the game regains focus after the step
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::map<std::string, int> draws;
  } cases[] = {
      {"23:59:58 to 00:00:01",
       {{"2026-12-24T23:59:58", 3, false, false}},
       {{"2026-12-24", 1}, {"2026-12-25", 1}}},
      {"across two midnights in one run",
       {{"2026-12-24T23:59:59", 2, false, true},
        {"2026-12-25T23:59:59", 2, false, true},
        {nullptr, 5, false, true}},
       {{"2026-12-24", 1}, {"2026-12-25", 1}, {"2026-12-26", 1}}},
      {"the clock set back a day",
       {{"2026-12-25T10:00:00", 1, false, false},
        {"2026-12-24T10:00:00", 2, false, true},
        {"2026-12-24T11:00:00", 1, true, true},
        {"2026-12-25T12:00:00", 1, true, true},
        {"2026-12-26T09:00:00", 1, true, false}},
       {{"2026-12-25", 1}, {"2026-12-26", 1}}},
      {"a new run on the same day, then the next",
       {{"2026-12-24T09:00:00", 1, false, true},
        {"2026-12-24T21:00:00", 1, true, true},
        {"2026-12-25T00:00:01", 1, true, false}},
       {{"2026-12-24", 1}, {"2026-12-25", 1}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Store().DeleteAll();
    draws.clear();
    NextRun();
    At(c.steps[0].at);
    DailyQuests* daily = Daily();
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      if (i > 0 && s.newRun) {
        NextRun();
        if (s.at) At(s.at);
        daily = Daily();
      } else if (i > 0 && s.at) {
        At(s.at);
      }
      Frames(60 * s.seconds);
      if (s.focus) daily->OnFocusChanged(true);
      EXPECT_EQ(daily->selectedQuests().size(), 3u);
    }
    EXPECT_EQ(draws, c.draws);
  }
}

TEST_F(DailyQuestsTest, AChangeOfLocaleBetweenRunsReadsTheStoredDayAlike) {
  // Written by an older build in the device culture's form, then read in a run whose stored forms differ.
  for (const char* stored : {"12/24/2026 23:59:50", "24.12.2026 23:59:50", "2026-12-24T23:59:50+01:00"}) {
    SCOPED_TRACE(stored);
    Store().DeleteAll();
    draws.clear();
    NextRun();
    Store().SetString("last_day_save_daily_quests", stored);
    Store().SetString(DailyQuests::SelectedQuestIndexesKey, "2;0;7;");
    Store().SetInt("quest_progress_spend_coins", 120);
    At("2026-12-24T23:59:55");
    DailyQuests* daily = Daily();
    EXPECT_EQ(Names(*daily), (std::vector<std::string>{"earn_coins", "sell_cars", "see_offers"}));
    EXPECT_TRUE(draws.empty());
    Frames(60 * 6);  // past midnight: the 25th's quests
    EXPECT_EQ(draws, (std::map<std::string, int>{{"2026-12-25", 1}}));
    EXPECT_EQ(Store().GetString("last_day_save_daily_quests").substr(0, 10), "2026-12-25");
  }
  // An unreadable stored day is another day (a draw), logged, and never a throw.
  Store().DeleteAll();
  draws.clear();
  NextRun();
  Store().SetString("last_day_save_daily_quests", "Donnerstag, 24. Dezember");
  At("2026-12-24T10:00:00");
  Daily();
  EXPECT_EQ(draws, (std::map<std::string, int>{{"2026-12-24", 1}}));
}

TEST_F(DailyQuestsTest, TheDrawTakesOneOfEachDifficultyAndTheFirstDaysQuestOnce) {
  At("2026-12-24T10:00:00");
  DailyQuests* daily = Daily();
  ASSERT_EQ(daily->selectedQuests().size(), 3u);
  EXPECT_EQ(daily->selectedQuests()[0], daily->firstQuest.Get());
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(static_cast<int>(daily->selectedQuests()[i]->difficulty()), i);
  std::set<std::string> unique;
  for (const auto& n : Names(*daily)) unique.insert(n);
  EXPECT_EQ(unique.size(), 3u);
  // Only available quests are drawn (the wheel and dyno tools are locked), the first-day quest only once.
  int firstLeading = 0;
  for (int day = 1; day <= 20; ++day) {
    char when[32];
    std::snprintf(when, sizeof when, "2027-01-%02dT10:00:00", day);
    At(when);
    daily->Initialize();
    ASSERT_EQ(daily->selectedQuests().size(), 3u);
    for (Quest* q : daily->selectedQuests()) EXPECT_TRUE(q->IsAvaible()) << q->saveKey;
    if (daily->selectedQuests()[0] == daily->firstQuest.Get()) ++firstLeading;
  }
  EXPECT_LT(firstLeading, 20);
  EXPECT_EQ(Store().GetInt(DailyQuests::FirstQuestUsedKey), 1);
}

// A catalogue where only two quests can be drawn: the selling quest and the rims quests (wheel tool locked).
void TwoAvailable(DailyQuests& d) {
  for (int i = 0; i < 4; ++i) {
    gm::SceneObject* o = gm::SceneObject::Create("q" + std::to_string(i), &d.transform());
    if (i < 2)
      o->AddComponent<CarSellingTracker>();
    else
      o->AddComponent<RimBuyingTracker>();
    Quest* q = o->AddComponent<Quest>();
    q->saveKey = "q" + std::to_string(i);
    q->datas = {QuestData{}};
  }
}

void TwoQuests(DailyQuests& d) {
  TwoAvailable(d);
  for (int i = 2; i < 4; ++i)
    gm::SceneObject::Destroy(d.transform().GetChild(i)->sceneObject().GetComponent<Quest>());
}

TEST_F(DailyQuestsTest, FewerThanThreeAvailableQuestsGiveAShorterDayWithoutHanging) {
  std::vector<std::string> log;
  int id = gm::Console::AddListener([&](gm::LogLevel, const std::string& m) { log.push_back(m); });
  At("2026-12-24T10:00:00");
  DailyQuests* daily = Daily(&TwoAvailable);
  EXPECT_EQ(Names(*daily).size(), 2u);
  for (const auto& n : Names(*daily)) EXPECT_TRUE(n == "q0" || n == "q1") << n;
  EXPECT_NE(std::find_if(log.begin(), log.end(),
                         [](const std::string& l) { return l.find("only 2 quests") != std::string::npos; }),
            log.end());
  EXPECT_EQ(Store().GetString(DailyQuests::SelectedQuestIndexesKey).size(), 4u);  // "0;1;" or "1;0;"
  gm::Console::RemoveListener(id);
}

TEST_F(DailyQuestsTest, TooSmallACatalogueStaysUninitialisedAndTheCountGoesOn) {
  std::vector<std::string> log;
  int id = gm::Console::AddListener([&](gm::LogLevel, const std::string& m) { log.push_back(m); });
  At("2026-12-24T23:59:57");
  DailyQuests* daily = Daily(&TwoQuests);
  EXPECT_FALSE(daily->initialized());
  EXPECT_NE(std::find(log.begin(), log.end(), "Not enough quests!"), log.end());
  int ticks = 0;
  auto tick = DailyObject::TimePassed.Subscribe([&](std::chrono::seconds) { ++ticks; });
  Frames(60 * 5);
  EXPECT_EQ(ticks, 5);
  DailyObject::TimePassed.Unsubscribe(tick);
  gm::Console::RemoveListener(id);
}

TEST_F(DailyQuestsTest, StoredIndexesAreReadWithinBoundsWithoutRepeats) {
  struct Case {
    const char* text;
    std::vector<int> expected;
  } cases[] = {
      {"4;0;7;", {4, 0, 7}}, {"1;1;1", {1}},   {"1;1;2;2;3", {1, 2, 3}},
      {"-1;99;16;2", {2}},   {"a;;b;3;", {3}}, {"0;1;2;3;4;", {0, 1, 2}},
      {"2147483648;5", {5}}, {" 1;2", {2}},    {"", {}},
      {";;;", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(DailyQuests::ParseIndexes(c.text, 16, 3), c.expected) << c.text;

  // In a run: a repeated index gives one quest once (no triple progress); nothing usable draws anew.
  Store().SetString("last_day_save_daily_quests", "2026-12-24T08:00:00+01:00");
  Store().SetString(DailyQuests::SelectedQuestIndexesKey, "0;0;0;");
  At("2026-12-24T10:00:00");
  DailyQuests* daily = Daily();
  ASSERT_EQ(Names(*daily), (std::vector<std::string>{"sell_cars"}));
  Quest* sell = daily->selectedQuests()[0];
  const int before = sell->progress();
  Manager::OnObjectSold.Raise();
  EXPECT_EQ(sell->progress(), before + 1);
  Store().SetString(DailyQuests::SelectedQuestIndexesKey, "99;-3;x");
  daily->Initialize();
  EXPECT_EQ(daily->selectedQuests().size(), 3u);
}

TEST_F(DailyQuestsTest, ClaimsPayOnceAndTheAllThreeBonusOnceADay) {
  At("2026-12-24T10:00:00");
  DailyQuests* daily = Daily();
  daily->allCompletedReward.coinsAmount = 1000;
  Manager::Coins().SetValue(0);
  auto& quests = daily->selectedQuests();
  int sum = 0;
  EXPECT_FALSE(daily->Claim());  // nothing finished
  for (Quest* q : quests) {
    q->MakeProgress(q->objective() - q->progress());
    sum += q->reward().coinsAmount;
  }
  EXPECT_TRUE(daily->AllCompleted());
  // One quest claimed on its own card first, then the rest and the bonus.
  EXPECT_TRUE(quests[0]->ClaimReward());
  EXPECT_FALSE(quests[0]->ClaimReward());
  EXPECT_EQ(Manager::Coins().Value(), quests[0]->reward().coinsAmount);
  EXPECT_TRUE(daily->Claim());
  EXPECT_EQ(Manager::Coins().Value(), sum + 1000);
  EXPECT_FALSE(daily->Claim());
  EXPECT_EQ(Manager::Coins().Value(), sum + 1000);
  EXPECT_EQ(Store().GetString(DailyQuests::AllCompletedKey), "True");
  for (Quest* q : quests) EXPECT_EQ(Store().GetString(q->ClaimedKey()), "True");
  // The same day in a new run: the same quests with their difficulties and targets, nothing to pay again.
  std::vector<std::pair<int, int>> kept;
  for (Quest* q : quests) kept.emplace_back(static_cast<int>(q->difficulty()), q->objective());
  NextRun();
  At("2026-12-24T18:00:00");
  daily = Daily();
  ASSERT_EQ(daily->selectedQuests().size(), kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    EXPECT_EQ(static_cast<int>(daily->selectedQuests()[i]->difficulty()), kept[i].first);
    EXPECT_EQ(daily->selectedQuests()[i]->objective(), kept[i].second);
  }
  EXPECT_TRUE(daily->allCompletedRewardWasClaimed());
  EXPECT_FALSE(daily->Claim());
  EXPECT_EQ(Manager::Coins().Value(), sum + 1000);
  // The next day: new quests, yesterday's progress and flag gone.
  At("2026-12-25T09:00:00");
  daily->Initialize();
  EXPECT_FALSE(daily->allCompletedRewardWasClaimed());
  for (Quest* q : daily->selectedQuests()) {
    EXPECT_EQ(q->progress(), 0);
    EXPECT_FALSE(q->isClaimed());
  }
}

TEST_F(DailyQuestsTest, RegainingFocusOnTheSameDayKeepsARunningPhaseCount) {
  At("2026-12-24T10:00:00");
  DailyQuests* daily = Daily();
  Quest* timed = nullptr;
  for (Quest* q : daily->allQuests())
    if (q->saveKey == "quick_polish") timed = q;
  ASSERT_NE(timed, nullptr);
  // Today's selection with the timed quest in it, as a stored day would give.
  auto& all = daily->allQuests();
  const int index = static_cast<int>(std::find(all.begin(), all.end(), timed) - all.begin());
  Store().SetString(DailyQuests::SelectedQuestIndexesKey, std::to_string(index) + ";");
  daily->Initialize();
  ASSERT_EQ(Names(*daily), (std::vector<std::string>{"quick_polish"}));
  auto* tracker = timed->sceneObject().GetComponent<PhaseTimeTracker>();
  Manager::OnGameStarted.Raise(0);
  ASSERT_TRUE(tracker->counting());
  ASSERT_FALSE(tracker->timePassed());
  daily->OnFocusChanged(false);
  daily->OnFocusChanged(true);  // back from a video
  EXPECT_TRUE(tracker->counting());
  EXPECT_FALSE(tracker->timePassed());
  EXPECT_TRUE(draws.count("2026-12-24") == 1);
  At("2026-12-25T10:00:00");
  daily->OnFocusChanged(true);  // another day: a new draw
  EXPECT_EQ(draws["2026-12-25"], 1);
}

// Completed, a quest is not tracked in a later run of its day, but its description still shows the day's
// threshold (seconds, percentages, colours), not the placeholder's default.
TEST_F(DailyQuestsTest, ACompletedQuestKeepsItsDescriptionInALaterRun) {
  At("2026-12-24T10:00:00");
  DailyQuests* daily = Daily();
  // Every catalogue quest in turn, three a run, so each threshold kind is seen.
  const size_t all = daily->allQuests().size();
  for (size_t first = 0; first < all; first += 3) {
    std::string indexes;
    for (size_t i = first; i < first + 3; ++i) indexes += std::to_string(i % all) + ";";
    Store().SetString(DailyQuests::SelectedQuestIndexesKey, indexes);
    NextRun();
    At("2026-12-24T11:00:00");
    daily = Daily();
    std::vector<std::string> open;
    for (Quest* q : daily->selectedQuests()) {
      open.push_back(q->Description());
      Store().SetInt(q->ProgressKey(), q->objective());
    }
    NextRun();
    At("2026-12-24T12:00:00");
    daily = Daily();
    ASSERT_EQ(daily->selectedQuests().size(), open.size());
    for (size_t i = 0; i < open.size(); ++i) {
      Quest* q = daily->selectedQuests()[i];
      EXPECT_TRUE(q->IsCompleted()) << q->saveKey;
      EXPECT_EQ(q->Description(), open[i]) << q->saveKey;
    }
  }
}

TEST_F(DailyQuestsTest, TimesAndProgressTexts) {
  At("2026-12-24T10:00:00");
  DailyQuests* daily = Daily();
  Quest* q = daily->selectedQuests()[0];
  q->description = "Sell a car";
  struct Row {
    int objective, progress;
    const char* description;
    const char* progress_;
    const char* shortProgress;
  } rows[] = {
      {1, 0, "Sell a car.", "0 / 1", "0 / 1"},
      {5, 2, "Sell a car for 5 times.", "2 / 5", "2 / 5"},
      {1500, 700, "Sell a car for 1500 times.", "700 / 1500", "0K / 1K"},
      {3, 7, "Sell a car for 3 times.", "7 / 3", "7 / 3"},  // overshoot kept
  };
  for (const auto& r : rows) {
    Store().SetInt(q->ObjectiveKey(), r.objective);
    Store().SetInt(q->ProgressKey(), r.progress);
    q->Discard();
    q->Continue();
    EXPECT_EQ(q->Description(), r.description);
    EXPECT_EQ(q->Progress(), r.progress_);
    EXPECT_EQ(q->ProgressShort(), r.shortProgress);
    EXPECT_EQ(q->IsCompleted(), r.progress >= r.objective);
  }
}

}  // namespace
}  // namespace Gearmend::test
