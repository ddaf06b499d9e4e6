// Kills the real game right after each store write of a quest claim tapped in the daily quests window, and
// checks that the coins and the claimed mark are kept together: both or neither, and a later run pays once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/prefs/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;

constexpr int kCoins = 40;
constexpr int kReward = 100;  // the selling quest's easy reward
const char* kNow = "2026-12-24T12:00:00Z";

// Today's quests stored with the selling quest finished and not claimed; a car in the garage, so the quests
// button is on the screen.
fs::path Seeded(const fs::path& dir, const std::string& name) {
  fs::path data = dir / name;
  fs::create_directories(data);
  gm::PreferenceStore store(data / gm::PreferenceStore::kFileName);
  store.SetInt("coins", kCoins);
  store.SetInt("game_count", 1);
  store.SetInt("object_id", 0);
  store.SetInt("first_daily_quest_used", 1);
  store.SetString("last_day_save_daily_quests", "2026-12-24T08:00:00Z");
  store.SetString("selected_quest_indexes", "0;1;2;");
  store.SetInt("quest_objective_sell_cars", 1);
  store.SetInt("quest_progress_sell_cars", 1);
  store.SetString("quest_reward_claimed_sell_cars", "False");
  return data;
}

// The privacy dialog is answered at once, so it takes no tap.
pid_t Start(const fs::path& data, const fs::path& script, const std::vector<std::string>& env) {
  const fs::path settings = data.parent_path() / "consent.json";
  std::ofstream(settings) << R"({"consent": {"answer": "accept", "after_s": 0}})";
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  if (FILE* out = std::fopen((data / "log").c_str(), "w")) {
    dup2(fileno(out), 1);
    dup2(fileno(out), 2);
  }
  const std::string bin = std::string(GM_BIN_DIR) + "/gearmend";
  execl(bin.c_str(), bin.c_str(), "--headless", "--now", kNow, "--settings", settings.c_str(), "--script",
        script.c_str(), "--data-dir", data.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

struct Stored {
  int coins;
  std::string claimed;
};

Stored Read(const fs::path& data) {
  gm::PreferenceStore store(data / gm::PreferenceStore::kFileName);
  return {store.GetInt("coins", -1), store.GetString("quest_reward_claimed_sell_cars", "?")};
}

TEST(QuestClaimCrash, AKillRightAfterTheClaimKeepsTheCoinsAndTheMarkTogether) {
#ifndef GM_TEST_HOOKS
  GTEST_SKIP() << "this build does not honour the store's test hooks";
#else
  const fs::path dir = fs::temp_directory_path() / ("gm-claim-crash-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path tap = dir / "tap.json", look = dir / "look.json";
  std::ofstream(tap) << R"([{"wait": {"pref": "consent_status_Analytics"}, "timeout": 30},
    {"wait": {"object": "dailyQuestsIcon"}, "timeout": 30}, {"seconds": 1},
    {"click": "dailyQuestsIcon"}, {"wait": {"object": "claimArea/claimButton"}}, {"seconds": 0.5},
    {"click": "claimArea/claimButton"}, {"seconds": 2}])";
  std::ofstream(look) << R"([{"frames": 30}])";

  // The whole claim once, tracing the writes: the claim's are the ones from its mark on.
  const fs::path full = Seeded(dir, "full");
  const fs::path trace = dir / "trace";
  ASSERT_EQ(Wait(Start(full, tap, {"GM_PREFS_TRACE=" + trace.string()})), 0);
  ASSERT_EQ(Read(full).coins, kCoins + kReward);
  ASSERT_EQ(Read(full).claimed, "True");
  std::vector<std::string> points;
  {
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) points.push_back(line);
  }
  size_t first = 0;
  for (size_t i = 0; i < points.size() && !first; ++i)
    if (points[i].find("set quest_reward_claimed_sell_cars") != std::string::npos) first = i + 1;
  ASSERT_GT(first, 0u) << "the claim wrote no mark";

  // Killed right after each of the claim's writes (and the commit after them).
  int paidAtKill = 0, unpaidAtKill = 0;
  for (size_t n = first; n <= std::min(points.size(), first + 3); ++n) {
    const std::string at = "killed after write " + points[n - 1];
    const fs::path data = Seeded(dir, "kill" + std::to_string(n));
    const int status = Wait(Start(data, tap, {"GM_PREFS_KILL_AT_WRITE=" + std::to_string(n)}));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << at;
    const Stored left = Read(data);
    const bool paid = left.coins == kCoins + kReward && left.claimed == "True";
    const bool unpaid = left.coins == kCoins && left.claimed == "False";
    EXPECT_TRUE(paid || unpaid) << at << ": coins " << left.coins << ", claimed " << left.claimed;
    (paid ? paidAtKill : unpaidAtKill)++;
    // The next run: a claim not kept is still there to take; one kept is not paid again.
    ASSERT_EQ(Wait(Start(data, unpaid ? tap : look, {})), 0) << at;
    EXPECT_EQ(Read(data).coins, kCoins + kReward) << at;
    EXPECT_EQ(Read(data).claimed, "True") << at;
  }
  // Both sides of the claim's commit were caught.
  EXPECT_GT(paidAtKill, 0);
  EXPECT_GT(unpaidAtKill, 0);
  if (!HasFailure()) fs::remove_all(dir);
#endif
}

}  // namespace
