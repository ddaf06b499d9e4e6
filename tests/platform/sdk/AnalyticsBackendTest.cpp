// The analytics backend's persistent queue and its uploads to the loopback analytics server: order, batches,
// retries after failures, a refused record, an unreachable server, collection switched off, and the rule
// that identifiers only travel to https or loopback hosts.
#include "platform/sdk/AnalyticsBackend.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/files/AppFolders.h"
#include "tools/analytics_server/AnalyticsServer.h"

namespace gm {
namespace {

using Source = AnalyticsBackend::Source;

// The folder belongs to the test and the engine to a single run, so a test can restart the game by
// calling NewRun again and find what the run before left on disk. The server is idle until a test
// starts it.
class AnalyticsBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random numbers in the name keep test processes that run side by side out of each other's
    // folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("gm-analytics-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    NewRun();
  }
  void TearDown() override {
    // The engine ends before the folder it works in is removed.
    engine_.reset();
    std::filesystem::remove_all(dir_);
  }
  // A fresh engine (a restart of the game) on the same persistent folder.
  AnalyticsBackend& NewRun(const std::string& url = "") {
    // Without this reset the assignment below would build the second engine while the first still
    // exists.
    engine_.reset();
    engine_ = std::make_unique<Engine>();
    AppFolders::SetPersistent(dir_);
    AnalyticsBackend::Config c;
    c.url = url;
    // Small values keep the tests short: 44 events already need three batches, the first try comes
    // after half a second, and the wait between tries stops growing at 4 s.
    c.batchSize = 20;
    c.flushSeconds = 0.5;
    c.maxBackoffSeconds = 4;
    AnalyticsBackend::Get().Configure(c);
    return AnalyticsBackend::Get();
  }
  // Steps frames (sleeping a little, as answers come in real time) until done or seconds of engine time.
  bool StepUntil(const std::function<bool()>& done, double seconds) {
    // The limit counts engine time, while the sleep gives the server real time to answer. The
    // condition is looked at before the limit, so one that is met by the very last step still
    // returns true.
    const double limit = Time::Current().unscaledTime + seconds;
    while (!done()) {
      if (Time::Current().unscaledTime >= limit) return false;
      engine_->Step();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
  }
  static std::vector<std::string> Names(const std::vector<Json>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r["name"].get<std::string>());
    return out;
  }
  // Numbered(3) gives e0, e1, e2, so a lost, doubled or swapped record shows in a single
  // comparison of names.
  static std::vector<std::string> Numbered(int n, const std::string& prefix = "e") {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
    return out;
  }

  std::filesystem::path dir_;
  std::unique_ptr<Engine> engine_;
  // TearDown has already ended the engine when this member is destroyed, so the server outlives
  // the engines of its test.
  tools::AnalyticsServer server_;
};

TEST_F(AnalyticsBackendTest, RecordsArriveInOrderInBatchesWithTheirFieldsAndLeaveTheQueue) {
  ASSERT_TRUE(server_.Start());
  AnalyticsBackend& b = NewRun(server_.Url());
  b.SetCollection(Source::Analytics, true);
  b.SetCollection(Source::Crash, true);
  for (const auto& name : Numbered(44))
    ASSERT_TRUE(b.Add(Source::Analytics, "event", name, {{"level_id", "1"}}));
  // States travel through the same queue as events and arrive after the 44 added before them,
  // which makes 46 records in all.
  b.SetState(Source::Analytics, "user_property", "ad_network", "organic");
  b.SetState(Source::Crash, "custom_key", "Plinth Version", "1.43.0");
  // Waits for both conditions, so that no upload is still under way when the server's lists are
  // read.
  ASSERT_TRUE(StepUntil([&] { return b.Queued().empty() && !b.Uploading(); }, 10));
  auto expected = Numbered(44);
  expected.push_back("ad_network");
  expected.push_back("Plinth Version");
  EXPECT_EQ(Names(server_.Records()), expected);
  EXPECT_EQ(server_.Batches().size(), 3u);  // 20 + 20 + 6
  EXPECT_EQ(server_.Duplicates(), 0);
  const Json batch = server_.Batches().front();
  EXPECT_EQ(batch["app_instance_id"], b.AppInstanceId());
  EXPECT_TRUE(batch["sent_at"].is_number_integer());
  const Json first = server_.Records().front();
  for (const char* field : {"id", "seq", "source", "kind", "name", "value", "time"})
    EXPECT_TRUE(first.contains(field)) << field;
  EXPECT_EQ(first["value"], (Json{{"level_id", "1"}}));
  EXPECT_EQ(first["kind"], "event");
  EXPECT_EQ(server_.Records().back()["source"], "crash");
  EXPECT_EQ(b.Sent().size(), 46u);
}

TEST_F(AnalyticsBackendTest, AServerFailingThenAnsweringGetsEverythingOnceAfterADoublingWait) {
  ASSERT_TRUE(server_.Start());
  // The first request gets 500 and the second 503. With the list used up the server accepts the
  // third, hence three requests and no duplicates.
  server_.Answer({500, 503});
  AnalyticsBackend& b = NewRun(server_.Url());
  b.SetCollection(Source::Analytics, true);
  for (const auto& name : Numbered(5)) b.Add(Source::Analytics, "event", name, Json::object());
  const double start = Time::Current().unscaledTime;
  ASSERT_TRUE(StepUntil([&] { return b.Queued().empty() && !b.Uploading(); }, 15));
  // 0.5 s to the first try, then waits of 1 and 2 s.
  EXPECT_GE(Time::Current().unscaledTime - start, 3.5 - 1e-6);
  EXPECT_EQ(server_.Requests(), 3);
  EXPECT_EQ(Names(server_.Records()), Numbered(5));
  EXPECT_EQ(server_.Duplicates(), 0);
}

TEST_F(AnalyticsBackendTest, ARefusedRecordIsDroppedWithALogLineAndTheOthersStillArrive) {
  ASSERT_TRUE(server_.Start());
  server_.Refuse("bad");
  std::vector<std::string> lines;
  // The listener writes into a local vector by reference, so it has to be removed before the test
  // ends.
  const int listener =
      Console::AddListener([&](LogLevel, const std::string& text) { lines.push_back(text); });
  AnalyticsBackend& b = NewRun(server_.Url());
  b.SetCollection(Source::Analytics, true);
  auto names = Numbered(9);
  // Puts the bad record at index 5, between e4 and e5, so good records wait on both sides of it.
  names.insert(names.begin() + 5, "bad");
  for (const auto& name : names) b.Add(Source::Analytics, "event", name, Json::object());
  ASSERT_TRUE(StepUntil([&] { return b.Queued().empty() && !b.Uploading(); }, 10));
  Console::RemoveListener(listener);
  EXPECT_EQ(Names(server_.Records()), Numbered(9));
  EXPECT_EQ(std::count_if(
                lines.begin(), lines.end(),
                [](const std::string& l) { return l.find("refused the record 'bad'") != std::string::npos; }),
            1);
}

TEST_F(AnalyticsBackendTest, WithTheServerDownOrNoUrlEverythingStaysQueuedForTheNextRun) {
  for (bool noUrl : {true, false}) {
    SCOPED_TRACE(noUrl ? "no URL" : "server down");
    // Both passes share one folder, so the store is deleted to keep the second from starting with
    // what the first left.
    std::filesystem::remove(dir_ / AnalyticsBackend::kFileName);
    {
      // A port nothing listens on: every try fails; the waits are capped.
      tools::AnalyticsServer down;
      ASSERT_TRUE(down.Start());
      const std::string url = down.Url();
      down.Stop();
      AnalyticsBackend& b = NewRun(noUrl ? "" : url);
      b.SetCollection(Source::Analytics, true);
      for (const auto& name : Numbered(3)) b.Add(Source::Analytics, "event", name, Json::object());
      // The engine time from each failed try's answer to the next try: doubling, capped at 4 s. Measured
      // from the answers, which come in real time, so a slow machine shifts the tries but not the waits.
      std::vector<double> waits;
      // A value of -1 means that no wait is being timed. A rise in Uploads marks a new try and
      // ends the running wait, and the first frame without an upload under way starts the next
      // one. The first try has no wait before it, so four waits take five tries.
      double answered = -1;
      int tries = 0;
      // The result is ignored because the two passes end differently: without a URL no try is ever
      // made and the full 12 s run out, while the unreachable server ends the loop at the fourth
      // wait. The checks below tell the two apart.
      StepUntil(
          [&] {
            if (b.Uploads() > tries) {
              tries = b.Uploads();
              if (answered >= 0) waits.push_back(Time::Current().unscaledTime - answered);
              answered = -1;
            }
            if (tries > 0 && !b.Uploading() && answered < 0) answered = Time::Current().unscaledTime;
            return waits.size() == 4;
          },
          noUrl ? 12 : 60);
      EXPECT_EQ(b.Queued().size(), 3u);
      EXPECT_EQ(b.Report()["queued"].size(), 3u);
      if (noUrl) {
        EXPECT_EQ(b.Uploads(), 0);
      } else {
        const std::vector<double> expected = {1, 2, 4, 4};
        ASSERT_EQ(waits.size(), expected.size());
        // The tolerance is two and a half frames at 60 per second, about 0.04 s, since tries and
        // answers are noticed only between steps.
        for (size_t i = 0; i < waits.size(); ++i) EXPECT_NEAR(waits[i], expected[i], 2.5 / 60) << i;
      }
    }
    tools::AnalyticsServer up;
    ASSERT_TRUE(up.Start());
    // A new run on the same folder: the three records can only come from the queue on disk, as
    // nothing is added here.
    AnalyticsBackend& b = NewRun(up.Url());
    b.SetCollection(Source::Analytics, true);
    ASSERT_TRUE(StepUntil([&] { return b.Queued().empty() && !b.Uploading(); }, 5));
    EXPECT_EQ(Names(up.Records()), Numbered(3));
  }
}

TEST_F(AnalyticsBackendTest, NothingIsQueuedOrSentWhileCollectionIsOff) {
  ASSERT_TRUE(server_.Start());
  AnalyticsBackend& b = NewRun(server_.Url());
  // Without collection an event is refused for good, but a state is held and queued once
  // collection is switched on. So campaign arrives ahead of kept, and early does not arrive.
  EXPECT_FALSE(b.Add(Source::Analytics, "event", "early", Json::object()));
  b.SetState(Source::Analytics, "user_property", "campaign", "spring");
  b.SetCollection(Source::Analytics, true);
  b.Add(Source::Analytics, "event", "kept", Json::object());
  b.SetCollection(Source::Analytics, false);
  // The condition is never true, so this steps a full 2 s, several times the 0.5 s flush period,
  // in which an upload would have had time to start.
  StepUntil([] { return false; }, 2);
  EXPECT_EQ(server_.Requests(), 0);
  EXPECT_EQ(b.Queued().size(), 2u);  // the held property and "kept": collected with consent, waiting
  b.SetCollection(Source::Analytics, true);
  ASSERT_TRUE(StepUntil([&] { return b.Queued().empty() && !b.Uploading(); }, 5));
  EXPECT_EQ(Names(server_.Records()), (std::vector<std::string>{"campaign", "kept"}));
}

TEST_F(AnalyticsBackendTest, IdentifiersGoOnlyToHttpsOrLoopbackServers) {
  std::vector<std::string> warnings;
  const int listener = Console::AddListener([&](LogLevel level, const std::string& text) {
    if (level == LogLevel::Warning) warnings.push_back(text);
  });
  AnalyticsBackend& b = NewRun("http://analytics.example.com/collect");
  b.SetCollection(Source::Analytics, true);
  b.Add(Source::Analytics, "event", "e", Json::object());
  StepUntil([] { return false; }, 2);
  Console::RemoveListener(listener);
  EXPECT_EQ(b.Uploads(), 0);
  EXPECT_EQ(b.Queued().size(), 1u);
  // Several flush periods have passed with the event waiting, yet the refusal is logged a single
  // time.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("refused"), std::string::npos);
}

TEST_F(AnalyticsBackendTest, ADamagedQueueFileIsMovedAsideAndTheAppInstanceIdKept) {
  AnalyticsBackend& b = NewRun();
  // Copied into a string, because the NewRun calls below end the run it was read from.
  const std::string id = b.AppInstanceId();
  EXPECT_EQ(NewRun().AppInstanceId(), id);
  // The engine ends before the file is overwritten, so it is the next start that meets the damage.
  engine_.reset();
  std::ofstream(dir_ / AnalyticsBackend::kFileName, std::ios::binary | std::ios::trunc)
      << "not a database at all";
  AnalyticsBackend& fresh = NewRun();
  fresh.SetCollection(Source::Analytics, true);
  EXPECT_TRUE(fresh.Add(Source::Analytics, "event", "after", Json::object()));
  EXPECT_EQ(fresh.Queued().size(), 1u);
  bool aside = false;
  // The folder is searched for a part of the name, as the test does not depend on how the name
  // goes on after it.
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    aside = aside || e.path().filename().string().find(".damaged-") != std::string::npos;
  EXPECT_TRUE(aside);
}

TEST(AnalyticsBackendAnswer, TheServersAnswerIsReadSafely) {
  // A body counts as json only if it is an object: the array is valid JSON and still gives false.
  // A status of the wrong type, such as 5, keeps json true but leaves the status empty.
  struct Case {
    const char* body;
    bool json;
    const char* status;
  } cases[] = {
      {R"({"status": "ok"})", true, "ok"},
      {R"({"status": "error", "message": "bad\u0001line"})", true, "error"},
      {R"({"status": 5})", true, ""},
      {"[1, 2]", false, ""},
      {"<html>", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    auto a = AnalyticsBackend::ParseAnswer(c.body);
    EXPECT_EQ(a.json, c.json) << c.body;
    EXPECT_EQ(a.status, c.status) << c.body;
    // The message may hold printable ASCII only, 0x20 to 0x7e. The escaped control character in
    // the second body puts this to the test.
    for (char ch : a.message) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f);
  }
}

}  // namespace
}  // namespace gm
