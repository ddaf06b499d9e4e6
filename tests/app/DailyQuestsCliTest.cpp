#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/json/Json.h"
#include "support/GearmendRun.h"
#include "support/TestOutput.h"

namespace {

namespace fs = std::filesystem;

// Quest name -> its report entry.
std::map<std::string, gm::Json> ByName(const gm::Json& report) {
  std::map<std::string, gm::Json> out;
  for (const gm::Json& q : report["daily"]["quests"]) out[q["name"].get<std::string>()] = q;
  return out;
}

// Runs on one data folder across days: a car played over midnight, the same day again, then the next day
// with the quests window open (its picture goes to test-output/daily).
TEST(DailyQuestsCli, TheDaysQuestsLastTheirDayAndTheNextDayBringsNewOnes) {
  gm::testing::GearmendRunDir dir("gearmend-daily");
  dir.SeedConsent();
  auto run = [&](const std::string& args, const std::string& report) {
    return dir.Headless({.args = args, .report = report}).report;
  };

  // The car is sold after midnight: the quests are the 25th's, drawn when the day changed.
  gm::Json night = run("--now 2026-12-24T23:59:30 --autoplay 1", "night");
  ASSERT_TRUE(night.is_object());
  EXPECT_EQ(night["daily"]["now"].get<std::string>().substr(0, 10), "2026-12-25");
  EXPECT_EQ(night["prefs"]["last_day_save_daily_quests"].get<std::string>().substr(0, 10), "2026-12-25");
  ASSERT_EQ(night["daily"]["quests"].size(), 3u) << night["daily"].dump(2);

  // The same day later: the same quests go on, with their progress.
  gm::Json morning = run("--now 2026-12-25T08:00:00 --autoplay 1", "morning");
  auto before = ByName(night), same = ByName(morning);
  ASSERT_EQ(same.size(), 3u);
  int progress = 0;
  for (const auto& [name, q] : before) {
    ASSERT_TRUE(same.count(name)) << name << " left before its day ended";
    EXPECT_EQ(same[name]["objective"], q["objective"]) << name;
    EXPECT_GE(same[name]["progress"].get<int>(), q["progress"].get<int>()) << name;
    progress += same[name]["progress"].get<int>();
  }
  ASSERT_GT(progress, 0) << "two cars advanced none of the day's quests: " << morning["daily"].dump(2);

  // The next day: new quests, none of the old progress; the window shows them.
  const fs::path out = gm::testing::TestOutputDir("daily");
  fs::remove(out / "daily_quests.png");
  std::ofstream(out / "daily_quests.json") << R"([{"wait": {"object": "dailyQuestsIcon"}, "timeout": 30},
    {"seconds": 1}, {"click": "dailyQuestsIcon"}, {"wait": {"object": "dailyQuestsWindow/timer"}},
    {"seconds": 1}, {"screenshot": "daily_quests.png"}])";
  gm::Json next = run("--now 2026-12-26T09:30:00 --script " + (out / "daily_quests.json").string(), "next");
  EXPECT_EQ(next["prefs"]["last_day_save_daily_quests"].get<std::string>().substr(0, 10), "2026-12-26");
  ASSERT_EQ(next["daily"]["quests"].size(), 3u);
  for (const gm::Json& q : next["daily"]["quests"]) {
    EXPECT_EQ(q["progress"], 0) << q.dump();
    EXPECT_EQ(q["claimed"], false) << q.dump();
    EXPECT_EQ(next["prefs"]["quest_progress_" + q["name"].get<std::string>()], 0) << q.dump();
  }
  EXPECT_EQ(next["prefs"]["all_completed_reward_was_claimed"], "False");
  EXPECT_GT(fs::file_size(out / "daily_quests.png"), 10000u);
}

}  // namespace
