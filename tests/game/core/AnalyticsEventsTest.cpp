// The game's own analytics events as they reach the kit's analytics queue: names, parameters and order.
#include "game/core/Analytics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "kit/halvix/core/support/TempDir.h"
#include "kit/plinth/AdsFixture.h"
#include "platform/sdk/AnalyticsBackend.h"
#include "support/KitRun.h"

namespace Gearmend {
namespace {

using Tarnwick::ConsentLink;

// One queued event reduced to what the tests compare. Equality covers the name and the whole
// parameter object, so an extra parameter fails as surely as a missing one.
struct Sent {
  std::string name;
  gm::Json parameters;
  bool operator==(const Sent&) const = default;
};
// Lets a failed comparison print the events as text instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Sent& s) {
  return o << s.name << " " << s.parameters.dump();
}

TEST(AnalyticsEvents, EachCallSendsItsEventsWithTheirParametersInOrder) {
  using P = gm::Json;
  // Levels and attempts go in counted from zero and come out counted from one: (11, 2) gives level
  // 12, attempt 3. Event names pad the level to two digits, so 5 becomes 05 and 100 stays as it
  // is. A result of 87 is reported as 80, and the upgrade steps 6, 9 and 0 appear as 5, 10 and 0.
  // Quest amounts stay numbers, while the level figures are strings.
  struct Case {
    const char* name;
    std::function<void()> call;
    std::vector<Sent> sent;
  } cases[] = {
      {"first car",
       [] { Analytics::TrackGameStart(0, 0); },
       {{"level_start", P{{"level_id", "1"}, {"attempt", "1"}}}, {"level_01_start", P::object()}}},
      {"twelfth car, third attempt",
       [] { Analytics::TrackGameStart(11, 2); },
       {{"level_start", P{{"level_id", "12"}, {"attempt", "3"}}}, {"level_12_start", P::object()}}},
      {"hundredth car",
       [] { Analytics::TrackGameStart(99, 0); },
       {{"level_start", P{{"level_id", "100"}, {"attempt", "1"}}}, {"level_100_start", P::object()}}},
      {"a sale at 87 %",
       [] { Analytics::TrackGameEnd(4, 1, 87, 2); },
       {{"level_end", P{{"level_id", "5"}, {"attempt", "2"}, {"result_range", "80"}, {"stars", "2"}}},
        {"level_05_end", P{{"result_range", "80"}}}}},
      {"a perfect sale",
       [] { Analytics::TrackGameEnd(0, 0, 100, 3); },
       {{"level_end", P{{"level_id", "1"}, {"attempt", "1"}, {"result_range", "100"}, {"stars", "3"}}},
        {"level_01_end", P{{"result_range", "100"}}}}},
      {"level up", [] { Analytics::TrackLevelUp(2); }, {{"workshop_03_unlocked", P::object()}}},
      {"upgrade for coins",
       [] { Analytics::TrackUpgrade("painting", 6, false); },
       {{"upgrade", P{{"upgrade_name", "painting_5"}, {"upgrade_currency", "coins"}}}}},
      {"upgrade by video",
       [] { Analytics::TrackUpgrade("earnings", 9, true); },
       {{"upgrade", P{{"upgrade_name", "earnings_10"}, {"upgrade_currency", "ad"}}}}},
      {"first upgrade",
       [] { Analytics::TrackUpgrade("polishing", 0, false); },
       {{"upgrade", P{{"upgrade_name", "polishing_0"}, {"upgrade_currency", "coins"}}}}},
      {"quest started",
       [] { Analytics::TrackQuestStarted("quest_0", "Sell cars", 3); },
       {{"quest_started",
         P{{"quest_save_key", "quest_0"}, {"quest_name", "Sell cars"}, {"quest_objective_amount", 3}}}}},
      {"quest completed",
       [] { Analytics::TrackQuestCompleted("quest_1", "Paint", 5); },
       {{"quest_completed",
         P{{"quest_save_key", "quest_1"}, {"quest_name", "Paint"}, {"quest_objective_amount", 5}}}}},
      {"all quests", [] { Analytics::TrackAllQuestsCompleted(); }, {{"all_quests_completed", P::object()}}},
  };
  // Declared before the run, so it is destroyed after it and the directory outlives the kit that
  // uses it.
  TempDir data;
  gm::testing::KitRun run(data.path());
  auto consent = std::make_shared<Tarnwick::test::FakeConsent>();
  // Consent is granted and installed before the start, so the kit finds it in place from its first
  // moment.
  consent->status[ConsentLink::Analytics] = ConsentLink::Granted;
  ConsentLink::Set(consent);
  ASSERT_TRUE(run.Start());
  // The queue is read as a growing list, and seen marks how much of it earlier cases have
  // accounted for. It starts at 0, so an event queued by the start itself would show up in the
  // first case.
  size_t seen = 0;
  for (const Case& c : cases) {
    c.call();
    std::vector<Sent> got;
    auto queued = gm::AnalyticsBackend::Get().Queued();
    for (size_t i = seen; i < queued.size(); ++i)
      if (queued[i].kind == "event") got.push_back({queued[i].name, queued[i].value});
    // Moves past entries of other kinds too, or the next case would walk over them again.
    seen = queued.size();
    EXPECT_EQ(got, c.sent) << c.name;
  }
  // The link is shared by the whole process, so the fake is taken out before another test runs.
  ConsentLink::Set(nullptr);
}

TEST(AnalyticsEvents, WithoutTheKitNothingIsSentAndNothingFails) {
  gm::Engine engine;
  Analytics::TrackGameStart(0, 0);
  // The lookup below comes after the calls, which shows that they did not create the backend on
  // demand either.
  Analytics::TrackAllQuestsCompleted();
  EXPECT_EQ(engine.FindSystem<gm::AnalyticsBackend>(), nullptr);
}

}  // namespace
}  // namespace Gearmend
