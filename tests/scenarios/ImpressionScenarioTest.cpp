// Paid impressions of whole headless games posted to the loopback impression-data server: what arrives and
// in which order, a failed attempt sent again, a refused record dropped while the rest go on, and a server
// that is down for a whole run leaving the queue for the next one.
#include <gtest/gtest.h>

#include <string>

#include "platform/json/Json.h"
#include "platform/prefs/PreferenceStore.h"
#include "support/GearmendRun.h"
#include "tools/impression_server/ImpressionServer.h"

namespace {

using gm::tools::ImpressionServer;

class ImpressionScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.SeedConsent();
    // Two games counted: the first car meets quality control and asks for a rewarded video.
    gm::PreferenceStore store(dir.Dir() / "data" / gm::PreferenceStore::kFileName);
    store.SetInt("game_count", 2);
  }
  // A headless game (or only frames) with the impression server at url; the report.
  gm::Json Play(const std::string& url, bool car = true) {
    auto run = dir.Headless({.args = std::string("--seed 1 --now 2026-12-24T12:00:00Z ") +
                                     (car ? "--autoplay 1 " : "") + "--frames 600",
                             .settings = R"({"servers": {"impressions": ")" + url +
                                         R"("}, "mediation": {"fill_rate": 1.0, "revenue": 0.06}})"});
    output = run.output;
    return run.report;
  }
  static int Impressions(const gm::Json& report) { return report["ads"]["impressions"]["count"].get<int>(); }
  // The stored queue in the report's preferences: the record entries ("MP_IMP_LIST." and a sequence), each
  // an object; -1 when anything else of the queue is there (the older form's "MP_IMP_LIST" key).
  static int StoredRecords(const gm::Json& report) {
    int n = 0;
    for (const auto& [key, value] : report["prefs"].items()) {
      if (key == "MP_IMP_LIST") return -1;
      if (key.rfind("MP_IMP_LIST.", 0) != 0) continue;
      if (!value.is_string() || !gm::Json::parse(value.get<std::string>(), nullptr, false).is_object())
        return -1;
      ++n;
    }
    return n;
  }
  static int Accepted(const ImpressionServer& server) {
    int n = 0;
    for (const auto& r : server.Requests()) n += r.status == 200;
    return n;
  }
  gm::testing::GearmendRunDir dir{"gm-impressions"};
  std::string output;
};

TEST_F(ImpressionScenario, ImpressionsArriveInOrderWithTheirFields) {
  ImpressionServer server;
  ASSERT_TRUE(server.Start());
  gm::Json report = Play(server.Url());
  ASSERT_TRUE(report.is_object()) << output;
  const int count = Impressions(report);
  ASSERT_GE(count, 2);  // the rewarded video and the game-over interstitial
  auto requests = server.Requests();
  ASSERT_EQ(requests.size(), static_cast<size_t>(count));
  int64_t last = 0;
  for (const auto& r : requests) {
    EXPECT_EQ(r.path, "/send-data/ironsource/v1");
    EXPECT_EQ(r.contentType, "application/json");
    gm::Json body = gm::Json::parse(r.body);
    EXPECT_EQ(body["ad_mediation"], "IronSource");
    EXPECT_EQ(body["server_version"], "v1");
    EXPECT_TRUE(body["app_id"].is_string());
    // The attribution SDK's id of this install.
    ASSERT_TRUE(body["appsflyer_id"].is_string());
    EXPECT_FALSE(body["appsflyer_id"].get<std::string>().empty());
    EXPECT_EQ(body["adNetwork"], "standin_network");
    EXPECT_EQ(body["revenue"], "0.060000");
    // Unix seconds as text, in the order the impressions happened.
    const int64_t stamp = std::stoll(body["event_timestamp"].get<std::string>());
    EXPECT_GE(stamp, last);
    last = stamp;
    EXPECT_GE(std::stoll(body["request_timestamp"].get<std::string>()), stamp);
  }
  EXPECT_EQ(gm::Json::parse(requests.front().body)["adUnit"], "rewarded_video");
  const gm::Json& mine = report["analytics"]["impressions"];
  EXPECT_EQ(mine["sent"], count);
  EXPECT_EQ(mine["queued"], 0);
  EXPECT_EQ(mine["revenue_thresholds_reached"].front(), "ad_revenue_over_0_1");
  EXPECT_EQ(StoredRecords(report), 0);
  EXPECT_NEAR(std::stod(report["prefs"]["PLINTH_LIFETIME_REVENUE"].get<std::string>()), 0.06 * count, 1e-9);
}

TEST_F(ImpressionScenario, AServerAnswering500Then200GetsEverythingOnce) {
  ImpressionServer server({"500", "500"});
  ASSERT_TRUE(server.Start());
  gm::Json report = Play(server.Url());
  ASSERT_TRUE(report.is_object()) << output;
  const int count = Impressions(report);
  ASSERT_GE(count, 2);
  EXPECT_EQ(server.Requests().size(), static_cast<size_t>(count + 2));
  EXPECT_EQ(Accepted(server), count);
  // The first record was sent three times, each time with a new request time.
  auto requests = server.Requests();
  gm::Json a = gm::Json::parse(requests[0].body), c = gm::Json::parse(requests[2].body);
  EXPECT_EQ(a["event_timestamp"], c["event_timestamp"]);
  EXPECT_GE(std::stoll(c["request_timestamp"].get<std::string>()) -
                std::stoll(a["request_timestamp"].get<std::string>()),
            9);  // waits of 1 and 8 seconds
  EXPECT_EQ(report["analytics"]["impressions"]["queued"], 0);
  EXPECT_NE(output.find("HTTP 500, sending again in 8 s"), std::string::npos) << output;
}

TEST_F(ImpressionScenario, ARefusedRecordIsDroppedWithALogLineAndTheNextStillArrive) {
  ImpressionServer server({"400"});
  ASSERT_TRUE(server.Start());
  gm::Json report = Play(server.Url());
  ASSERT_TRUE(report.is_object()) << output;
  const int count = Impressions(report);
  ASSERT_GE(count, 2);
  EXPECT_EQ(server.Requests().size(), static_cast<size_t>(count));
  EXPECT_EQ(Accepted(server), count - 1);
  EXPECT_NE(
      output.find("AdImpressionTracker :: SendingImpressionData :: record refused as malformed (HTTP 400), "
                  "dropped"),
      std::string::npos)
      << output;
  EXPECT_EQ(report["analytics"]["impressions"]["dropped"], 1);
  EXPECT_EQ(report["analytics"]["impressions"]["queued"], 0);
}

TEST_F(ImpressionScenario, WithTheServerDownForAWholeRunEverythingWaitsForTheNext) {
  std::string url;
  {
    ImpressionServer gone;
    ASSERT_TRUE(gone.Start());
    url = gone.Url();
  }
  gm::Json first = Play(url);
  ASSERT_TRUE(first.is_object()) << output;
  const int count = Impressions(first);
  ASSERT_GE(count, 2);
  EXPECT_EQ(first["analytics"]["impressions"]["queued"], count);
  EXPECT_EQ(first["analytics"]["impressions"]["sent"], 0);
  EXPECT_EQ(StoredRecords(first), count);

  // The next run, no game played: the queue goes out at the start.
  ImpressionServer server;
  ASSERT_TRUE(server.Start());
  gm::Json second = Play(server.Url(), false);
  ASSERT_TRUE(second.is_object()) << output;
  EXPECT_EQ(Impressions(second), 0);
  EXPECT_EQ(Accepted(server), count);
  EXPECT_EQ(second["analytics"]["impressions"]["queued"], 0);
  EXPECT_EQ(StoredRecords(second), 0);
}

}  // namespace
