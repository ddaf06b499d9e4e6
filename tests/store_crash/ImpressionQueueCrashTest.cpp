// Kills the real game at every store write while it takes over an impression queue stored in the older
// one-key form, and checks that the queue is then either still in that form or wholly in record entries, and
// that a later run sends every record exactly once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/GearmendProcess.h"
#include "tools/impression_server/ImpressionServer.h"

namespace {

namespace fs = std::filesystem;
using gm::tools::ImpressionServer;

constexpr const char* kOlderKey = "MP_IMP_LIST";
const std::vector<std::string> kIds = {"old0", "old1", "old2"};

pid_t Start(const fs::path& data, const std::string& server, const std::vector<std::string>& env) {
  const fs::path settings = data.string() + "-settings.json";
  std::ofstream(settings) << R"({"servers": {"impressions": ")" << server << R"("}})";
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  if (FILE* out = std::fopen((data.string() + "-log").c_str(), "w")) {
    dup2(fileno(out), 1);
    dup2(fileno(out), 2);
  }
  const std::string bin = std::string(GM_BIN_DIR) + "/gearmend";
  execl(bin.c_str(), bin.c_str(), "--headless", "--frames", "600", "--settings", settings.c_str(),
        "--data-dir", data.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// The queue as stored: the ids under the older key, and those of the record entries in key order.
struct Queue {
  std::vector<std::string> older, entries;
  bool readable = true;
};

Queue Read(const fs::path& data) {
  gm::PreferenceStore store(data / gm::PreferenceStore::kFileName);
  Queue q;
  for (const auto& e : store.All()) {
    const std::string* text = std::get_if<std::string>(&e.value);
    if (e.key != kOlderKey && e.key.rfind("MP_IMP_LIST.", 0) != 0) continue;
    gm::Json json = text ? gm::Json::parse(*text, nullptr, false) : gm::Json();
    if (e.key == kOlderKey && json.is_array()) {
      for (const auto& r : json) q.older.push_back(r.value("instanceName", std::string("?")));
    } else if (e.key != kOlderKey && json.is_object()) {
      q.entries.push_back(json.value("instanceName", std::string("?")));
    } else {
      q.readable = false;
    }
  }
  return q;
}

TEST(ImpressionQueueCrash, AKillWhileTheOlderFormIsTakenOverKeepsEveryRecordOnce) {
#ifndef GM_TEST_HOOKS
  GTEST_SKIP() << "this build does not honour the store's test hooks";
#else
  const fs::path dir = fs::temp_directory_path() / ("gm-impression-crash-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // A data folder with the consent given and the older form's queue of three records.
  const fs::path seed = dir / "seed";
  fs::create_directories(seed);
  ASSERT_EQ(gm::testing::SeedConsent(seed.string()).code, 0);
  {
    gm::PreferenceStore store(seed / gm::PreferenceStore::kFileName);
    gm::Json older = gm::Json::array();
    for (const auto& id : kIds) older.push_back({{"instanceName", id}, {"ad_mediation", "IronSource"}});
    store.SetString(kOlderKey, older.dump());
  }
  const auto copy = [&](const std::string& name) {
    fs::copy(seed, dir / name, fs::copy_options::recursive);
    return dir / name;
  };
  std::string gone;
  {
    ImpressionServer server;
    ASSERT_TRUE(server.Start());
    gone = server.Url();
  }

  // A run with the server down, tracing the writes: the take-over is from the first write of the queue's
  // keys to the commit after it.
  const fs::path full = copy("full");
  const fs::path trace = dir / "trace";
  ASSERT_EQ(Wait(Start(full, gone, {"GM_PREFS_TRACE=" + trace.string()})), 0);
  ASSERT_EQ(Read(full).entries, kIds);
  ASSERT_TRUE(Read(full).older.empty());
  std::vector<std::string> points;
  {
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) points.push_back(line);
  }
  size_t first = 0;
  while (first < points.size() && points[first].find(" MP_IMP_LIST") == std::string::npos) ++first;
  ASSERT_LT(first, points.size()) << "the take-over wrote nothing";
  size_t last = first;
  while (last < points.size() && points[last].find("commit") == std::string::npos) ++last;
  ASSERT_LT(last, points.size()) << "the take-over is not one commit";
  ++first, ++last;  // write numbers count from 1

  int olderAtKill = 0, entriesAtKill = 0;
  for (size_t n = first; n <= last; ++n) {
    const std::string at = "killed after write " + points[n - 1];
    const fs::path data = copy("kill" + std::to_string(n));
    const int status = Wait(Start(data, gone, {"GM_PREFS_KILL_AT_WRITE=" + std::to_string(n)}));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << at;
    const Queue left = Read(data);
    EXPECT_TRUE(left.readable) << at;
    const bool older = left.older == kIds && left.entries.empty();
    const bool entries = left.older.empty() && left.entries == kIds;
    EXPECT_TRUE(older || entries) << at << ": " << left.older.size() << " in the older form, "
                                  << left.entries.size() << " entries";
    (older ? olderAtKill : entriesAtKill)++;
    // The next run sends each record once and keeps none.
    ImpressionServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_EQ(Wait(Start(data, server.Url(), {})), 0) << at;
    std::vector<std::string> arrived;
    for (const auto& r : server.Requests())
      if (r.status == 200) arrived.push_back(gm::Json::parse(r.body).value("instanceName", std::string("?")));
    EXPECT_EQ(arrived, kIds) << at;
    EXPECT_TRUE(Read(data).entries.empty() && Read(data).older.empty()) << at;
  }
  // Both sides of the take-over's commit were caught.
  EXPECT_GT(olderAtKill, 0);
  EXPECT_GT(entriesAtKill, 0);
  if (!HasFailure()) fs::remove_all(dir);
#endif
}

}  // namespace
