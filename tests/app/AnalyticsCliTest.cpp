// Analytics in whole headless runs of gearmend against the loopback analytics server: the game's events
// arrive in order with their fields once the consent is granted, a failing server gets everything once after
// it recovers, and a server that is down leaves everything queued for the next run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "support/GearmendRun.h"
#include "tools/analytics_server/AnalyticsServer.h"

namespace {

// Uploads answer in real time while a headless run's frames go much faster: a refused batch is halved until
// the refused record stands alone, one round trip per half. A few hundred frames end in a fraction of a
// second, before those round trips on a loaded machine; this many give them seconds.
constexpr const char* kLongEnough = "--frames 4000";

class AnalyticsCli : public ::testing::Test {
 protected:
  // A headless run on the data folder with the analytics server at url; its report (named run).
  gm::Json Run(const std::string& url, const std::string& data, const std::string& run,
               const std::string& extra) {
    auto r =
        dir_.Headless({.args = extra,
                       .data = data,
                       .settings = R"({"servers": {"analytics": ")" + url +
                                   R"("}, "consent": {"answer": "accept", "after_s": 0.5}, "analytics": )"
                                   R"({"flush_s": 0.5}})",
                       .report = run});
    output_ = r.output;
    return r.report;
  }
  static std::vector<gm::Json> Events(const std::vector<gm::Json>& records) {
    std::vector<gm::Json> out;
    for (const auto& r : records)
      if (r["kind"] == "event") out.push_back({{"name", r["name"]}, {"parameters", r["value"]}});
    return out;
  }
  static size_t Count(const std::vector<gm::Json>& events, const std::string& name) {
    size_t n = 0;
    for (const auto& e : events) n += e["name"] == name;
    return n;
  }
  gm::testing::GearmendRunDir dir_{"gearmend-analytics"};
  std::string output_;  // of the last run
};

TEST_F(AnalyticsCli, ACarPlayedThroughSendsItsEventsInOrderWithTheirFieldsAfterTheGrant) {
  gm::tools::AnalyticsServer server;
  ASSERT_TRUE(server.Start());
  gm::Json r = Run(server.Url(), "d", "r", "--autoplay 1");
  ASSERT_TRUE(r.is_object());
  // What arrived, then what the run left queued, is the run's whole story, each event once.
  std::vector<gm::Json> events = Events(server.Records());
  for (const auto& e : r["analytics"]["events_queued"]) events.push_back(e);
  EXPECT_EQ(server.Duplicates(), 0);
  std::vector<std::string> names;
  for (const auto& e : events) names.push_back(e["name"]);
  auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  ASSERT_EQ(Count(events, "no_tablet"), 1u);
  ASSERT_EQ(Count(events, "level_start"), 1u);
  ASSERT_EQ(Count(events, "level_end"), 1u);
  EXPECT_LT(at("level_start"), at("level_01_start"));
  EXPECT_LT(at("level_01_start"), at("level_end"));
  EXPECT_LT(at("level_end"), at("level_01_end"));
  EXPECT_EQ(events[at("level_start")]["parameters"], (gm::Json{{"level_id", "1"}, {"attempt", "1"}}));
  const gm::Json end = events[at("level_end")]["parameters"];
  // The sale's precision in percent (rounded up), truncated to tens; its stars.
  const gm::Json& sold = r["cars"][0]["finished"];
  const int percent = static_cast<int>(std::ceil(sold["precision"].get<double>() * 100 - 1e-4));
  EXPECT_EQ(end["result_range"], std::to_string(percent / 10 * 10));
  EXPECT_EQ(end["stars"], std::to_string(sold["stars"].get<int>()));
  EXPECT_EQ(end["level_id"], "1");
  // Every record carries its fields; the batch the install's id.
  ASSERT_FALSE(server.Batches().empty());
  EXPECT_EQ(server.Batches()[0]["app_instance_id"].get<std::string>().size(), 32u);
  for (const auto& rec : server.Records())
    for (const char* field : {"id", "seq", "source", "kind", "name", "value", "time"})
      EXPECT_TRUE(rec.contains(field)) << field;
  EXPECT_EQ(r["analytics"]["user_properties"]["ad_network"], "organic");
  EXPECT_EQ(r["analytics"]["attribution"]["has_conversion_data"], true);
  EXPECT_EQ(r["analytics"]["attribution"]["sdk"]["dev_key_given"], true);
}

TEST_F(AnalyticsCli, AServerAnsweringFiveHundredThenTwoHundredGetsEverythingOnce) {
  gm::tools::AnalyticsServer server;
  ASSERT_TRUE(server.Start());
  server.Answer({500});
  gm::Json r = Run(server.Url(), "d", "r", kLongEnough);
  EXPECT_GE(server.Requests(), 2);
  EXPECT_EQ(server.Duplicates(), 0);
  EXPECT_EQ(Count(Events(server.Records()), "no_tablet"), 1u);
  EXPECT_EQ(r["analytics"]["records_queued"], 0);
  EXPECT_EQ(r["analytics"]["events_sent"].size(), 1u);
}

TEST_F(AnalyticsCli, ARecordTheServerRefusesIsDroppedWithALineAndTheOthersStillArrive) {
  gm::tools::AnalyticsServer server;
  ASSERT_TRUE(server.Start());
  server.Refuse("no_tablet");
  gm::Json r = Run(server.Url(), "d", "r", kLongEnough);
  ASSERT_TRUE(r.is_object()) << output_;
  EXPECT_NE(output_.find("Analytics: the server refused the record 'no_tablet' (HTTP 400"), std::string::npos)
      << output_;
  // The held user property and the crash keys got through; nothing waits.
  EXPECT_EQ(Count(Events(server.Records()), "no_tablet"), 0u);
  size_t others = 0;
  for (const auto& rec : server.Records())
    others += rec["kind"] == "user_property" || rec["kind"] == "custom_key";
  EXPECT_GT(others, 1u);
  EXPECT_EQ(r["analytics"]["records_queued"], 0);
  EXPECT_EQ(server.Duplicates(), 0);
}

TEST_F(AnalyticsCli, AServerDownForTheWholeRunLeavesEverythingQueuedForTheNextRun) {
  std::string deadUrl;
  {
    gm::tools::AnalyticsServer dead;
    ASSERT_TRUE(dead.Start());
    deadUrl = dead.Url();
  }
  gm::Json first = Run(deadUrl, "d", "first", "--frames 420");
  EXPECT_TRUE(first["analytics"]["events_sent"].empty());
  ASSERT_EQ(first["analytics"]["events_queued"].size(), 1u);
  EXPECT_EQ(first["analytics"]["events_queued"][0]["name"], "no_tablet");
  const int queued = first["analytics"]["records_queued"].get<int>();
  EXPECT_GT(queued, 1);  // with the held user property and the crash keys

  gm::tools::AnalyticsServer server;
  ASSERT_TRUE(server.Start());
  gm::Json second = Run(server.Url(), "d", "second", kLongEnough);
  EXPECT_EQ(second["analytics"]["records_queued"], 0);
  EXPECT_EQ(Count(Events(server.Records()), "no_tablet"), 1u);
  EXPECT_GE(server.Records().size(), static_cast<size_t>(queued));
  EXPECT_EQ(server.Duplicates(), 0);
}

}  // namespace
