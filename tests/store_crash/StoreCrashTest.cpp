// Kills the real game at every write of the preference store during a purchase, a finished car and a sale
// with a tool unlock and a level-up, and checks after each kill that the store holds each operation whole
// or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "platform/json/Json.h"
#include "platform/prefs/PreferenceStore.h"

namespace {

namespace fs = std::filesystem;
using Value = std::variant<int, float, std::string>;
using Entries = std::map<std::string, Value>;

// The garage is empty, the coins buy the cheapest car only, the sale is the one that unlocks the next
// tool (two cars sold) and its experience crosses the first level.
constexpr int kCoins = 350;
constexpr int kExp = 900;
constexpr int kFirstLevel = 1000;
const Entries kSeed = {{"coins", kCoins}, {"exp", kExp}, {"game_count", 1}, {"object_id", -1}};

// The game's entries; the ads kit's own keys (its first-session mark, video counters), the analytics
// service's once-only marks, the consent answers, the daily cars' countdown (started at the game's start),
// the daily quests' draw and progress and the upgrade panel's turn of the video offer ("ads_index", an
// interface counter) are written apart from the game's operations.
bool DailyKey(const std::string& key) {
  for (const char* prefix : {"quest_", "last_day_save_", "selected_quest_indexes",
                             "all_completed_reward_was_claimed", "first_daily_quest_used"})
    if (key.rfind(prefix, 0) == 0) return true;
  return false;
}

Entries Read(const fs::path& file) {
  gm::PreferenceStore store(file);
  EXPECT_FALSE(store.InMemory()) << file;
  Entries e;
  for (auto& entry : store.All())
    if (entry.key.rfind("PLINTH_", 0) != 0 && entry.key.rfind("plinth_", 0) != 0 &&
        entry.key.rfind("consent_status_", 0) != 0 && entry.key.rfind("daily_car_data_", 0) != 0 &&
        entry.key.rfind("event_", 0) != 0 && !DailyKey(entry.key) && entry.key != "ads_index")
      e[entry.key] = entry.value;
  return e;
}

std::string Show(const Entries& e) {
  std::ostringstream s;
  for (const auto& [k, v] : e) {
    s << k << "=";
    std::visit([&](const auto& x) { s << x; }, v);
    s << " ";
  }
  return s.str();
}

// Starts the game on data with the given extra environment; returns its pid.
pid_t Start(const fs::path& data, const std::vector<std::string>& env, const fs::path& log) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  FILE* out = std::fopen(log.c_str(), "w");
  if (out != nullptr) {
    dup2(fileno(out), 1);
    dup2(fileno(out), 2);
  }
  const std::string bin = std::string(GM_BIN_DIR) + "/gearmend";
  // At 20 frames a second (a slow phone's rate) the same game runs through a third of the frames: the test
  // plays it once per write, and the writes, not the frames, are what it is about.
  execl(bin.c_str(), bin.c_str(), "--headless", "--autoplay", "1", "--seed", "1", "--fps", "20", "--data-dir",
        data.c_str(), "--report", (data / "report.json").c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

class StoreCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gm-crash-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  fs::path Seeded(const std::string& name) const {
    fs::path data = dir / name;
    fs::create_directories(data);
    gm::PreferenceStore store(data / gm::PreferenceStore::kFileName);
    for (const auto& [k, v] : kSeed) store.SetInt(k, std::get<int>(v));
    return data;
  }
  fs::path dir;
};

TEST_F(StoreCrash, EveryWriteOfABuyAndSellGameKeepsWholeOperations) {
#ifndef GM_TEST_HOOKS
  GTEST_SKIP() << "this build does not honour the store's test hooks";
#else
  // The whole game once, tracing the writes.
  const fs::path full = Seeded("full");
  const fs::path trace = dir / "trace";
  ASSERT_EQ(Wait(Start(full, {"GM_PREFS_TRACE=" + trace.string()}, dir / "full.log")), 0);
  std::vector<std::string> points;
  {
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) points.push_back(line);
  }
  ASSERT_GE(points.size(), 6u);

  // The states each operation leaves, built from the seed, the catalogue price and the report's sale.
  std::ifstream reportFile(full / "report.json");
  std::stringstream text;
  text << reportFile.rdbuf();
  gm::Json report = gm::Json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(report.is_object() && report["cars"].size() == 1) << text.str();
  const gm::Json& car = report["cars"][0]["finished"];
  ASSERT_TRUE(car.is_object());
  const std::string name = car["name"].get<std::string>();
  const int price = car["value"].get<int>();
  const Entries sold = Read(full / gm::PreferenceStore::kFileName);
  ASSERT_EQ(std::get<int>(sold.at("coins")), kCoins - price + car["paid"].get<int>());
  ASSERT_EQ(std::get<int>(sold.at("exp")), kExp + car["experience"].get<int>());
  ASSERT_GE(std::get<int>(sold.at("exp")), kFirstLevel) << "the sale must level up";
  ASSERT_EQ(std::get<int>(sold.at("game_count")), 2);
  ASSERT_EQ(std::get<int>(sold.at("tool_count")), 3) << "the sale must unlock a tool";
  ASSERT_EQ(std::get<int>(sold.at("object_id")), -1);

  Entries bought = kSeed;
  bought["coins"] = kCoins - price;
  bought["object_id"] = car["id"].get<int>();
  bought["free_try"] = std::string("False");
  Entries finished = bought;
  for (const std::string& key :
       std::vector<std::string>{"last_reward", "record_" + name, "stars_" + name, "power_" + name})
    if (sold.count(key)) finished[key] = sold.at(key);
  const std::vector<std::pair<const char*, Entries> > wholes = {
      {"before the purchase", kSeed}, {"bought", bought}, {"finished", finished}, {"sold", sold}};

  // Then killed right after each write in turn, three games at a time.
  std::set<std::string> seen;
  constexpr size_t kParallel = 3;
  for (size_t first = 1; first <= points.size(); first += kParallel) {
    std::vector<std::pair<size_t, pid_t> > running;
    for (size_t n = first; n < first + kParallel && n <= points.size(); ++n) {
      const fs::path data = Seeded("kill" + std::to_string(n));
      running.emplace_back(n, Start(data, {"GM_PREFS_KILL_AT_WRITE=" + std::to_string(n)},
                                    dir / ("kill" + std::to_string(n))));
    }
    for (auto [n, pid] : running) {
      const int status = Wait(pid);
      const std::string at = "killed after write " + points[n - 1];
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << at << ": status " << status;
      const Entries left = Read(dir / ("kill" + std::to_string(n)) / gm::PreferenceStore::kFileName);
      const char* state = nullptr;
      for (const auto& [label, whole] : wholes)
        if (left == whole) state = label;
      // The reward taken and recorded, the sale not run yet: the next start completes it.
      Entries chosen = left;
      if (chosen.erase("pending_sale") == 1 && chosen == finished) state = "sale chosen";
      EXPECT_NE(state, nullptr) << at << " left a part of an operation: " << Show(left);
      if (state) seen.insert(state);
    }
  }
  // Each operation was caught on both sides of its commit, the recorded choice of the sale included.
  EXPECT_EQ(seen.size(), wholes.size() + 1);
#endif
}

}  // namespace
