// The kit's services in whole runs of gearmend: the privacy dialog answered by the settings or left open,
// remote values from a loopback server that answers, fails, stalls or sends garbage, and the report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "support/GearmendRun.h"
#include "tools/remote_config_server/RemoteConfigServer.h"

namespace {

using gm::testing::GearmendRunDir;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(KitServicesCli, TheDialogAnsweredAfterTwoSecondsGrantsAndIsNotAskedAgain) {
  GearmendRunDir dir("gearmend-kit");
  auto first = dir.Headless({.args = "--frames 600",
                             .settings = R"({"consent": {"answer": "accept", "after_s": 2}})",
                             .report = "r1"});
  const gm::Json& r = first.report;
  EXPECT_EQ(r["consent"]["PrivacyPolicy"], "Granted");
  EXPECT_EQ(r["consent"]["Analytics"], "Granted");
  EXPECT_EQ(r["consent"]["Profiling"], "Unknown");
  EXPECT_EQ(r["prefs"]["consent_status_PrivacyPolicy"], 1);
  EXPECT_EQ(Count(first.output, "There is no Localization module"), 1u);
  // The second run on the same folder: no dialog (so no pause), the answers read back.
  auto second = dir.Headless({.args = "--frames 600", .report = "r2"});
  EXPECT_EQ(second.report["consent"]["PrivacyPolicy"], "Granted");
  EXPECT_EQ(second.report["consent"]["Analytics"], "Granted");
  EXPECT_EQ(Count(second.output, "There is no Localization module"), 0u);
  EXPECT_DOUBLE_EQ(second.report["seconds"].get<double>(), 10.0);
}

TEST(KitServicesCli, ALeftOpenDialogKeepsTheConsentUnknownAndTheIdentifierOutOfTheReport) {
  GearmendRunDir dir("gearmend-kit");
  for (const char* settings : {R"({"consent": {"answer": "never"}})", ""}) {
    SCOPED_TRACE(settings);
    const std::string data = std::string("open") + (settings[0] ? "1" : "2");
    auto run = dir.Headless({.args = "--frames 300", .data = data, .settings = settings, .report = data});
    const gm::Json& r = run.report;
    EXPECT_EQ(r["consent"]["PrivacyPolicy"], "Unknown");
    EXPECT_EQ(r["consent"]["Analytics"], "Unknown");
    EXPECT_FALSE(r["prefs"].contains("consent_status_PrivacyPolicy"));
    EXPECT_EQ(r["advertising_id"]["supported"], true);
    EXPECT_EQ(r["advertising_id"]["consent"], "Granted");
    // The device's identifier is kept in the folder, and appears in neither the report nor the log.
    std::string id = dir.Text(data + "/advertising_id");
    id = id.substr(0, id.find('\n'));
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(dir.Text(data + ".json").find(id), std::string::npos);
    EXPECT_EQ(run.output.find(id), std::string::npos);
  }
}

TEST(KitServicesCli, RemoteValuesArriveOrTheRunGoesOnWithTheDefaultsAndOneLine) {
  GearmendRunDir dir("gearmend-kit");
  gm::tools::RemoteConfigServer server(R"({"AD_INTERSTITIAL_INTERVAL": "30", "RATING_ENABLED": "FALSE"})");
  ASSERT_TRUE(server.Start());
  struct Case {
    const char* path;
    bool loaded;
    const char* why;
  };
  const std::vector<Case> cases = {{"/config", true, nullptr},
                                   {"/status/500", false, "HTTP 500"},
                                   {"/garbage", false, "not JSON"},
                                   {"/stall", false, "no answer within 5 s"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const std::string data = std::string("remote") + std::to_string(&c - cases.data());
    // The fetch gives up after 5 s of engine time, and idle headless frames pass that in a tenth of a second
    // at 60 per second: at 1000 per second the loopback server has 5000 frames to answer, enough under load.
    auto run = dir.Headless({.args = "--frames 10000 --fps 1000",
                             .data = data,
                             .settings = R"({"consent": {"answer": "accept", "after_s": 0}, "servers": )"
                                         R"({"remote_config": ")" +
                                         server.Url(c.path) + R"("}})",
                             .report = data});
    const gm::Json& r = run.report;
    EXPECT_EQ(r["remote_config"]["loaded"], c.loaded);
    if (c.loaded) {
      EXPECT_EQ(r["remote_config"]["values"]["AD_INTERSTITIAL_INTERVAL"], "30");
      EXPECT_EQ(Count(run.output, "Remote config: fetch failed"), 0u);
    } else {
      EXPECT_TRUE(r["remote_config"]["values"].empty());
      EXPECT_EQ(Count(run.output, "Remote config: fetch failed"), 1u) << run.output;
      EXPECT_EQ(Count(run.output, c.why), 1u) << run.output;
    }
  }
  EXPECT_EQ(server.Requests(), 4);
}

TEST(KitServicesCli, TheBotAcknowledgesTheDialogWithThePointerAndPlaysOn) {
  GearmendRunDir dir("gearmend-kit");
  const gm::Json report = dir.Headless({.args = "--autoplay 1", .data = "bot", .report = "bot"}).report;
  EXPECT_EQ(report["consent"]["PrivacyPolicy"], "Granted");
  EXPECT_EQ(report["consent"]["Analytics"], "Granted");
  ASSERT_EQ(report["cars"].size(), 1u);
  EXPECT_EQ(report["cars"][0]["sold"], true);
  // Acknowledge only: neither link was pressed.
  EXPECT_TRUE(report["opened_urls"].empty());
}

}  // namespace
