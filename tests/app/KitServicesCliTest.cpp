// The kit's services in whole runs of gearmend: the privacy dialog answered by the settings or left open,
// remote values from a loopback server that answers, fails, stalls or sends garbage, and the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/json/Json.h"
#include "support/GearmendProcess.h"
#include "tools/remote_config_server/RemoteConfigServer.h"

namespace {

namespace fs = std::filesystem;
using gm::testing::RunGearmend;

class KitServicesCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gearmend-kit-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Text(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A headless run of frames with the settings text (none when empty); returns the report.
  gm::Json Run(const std::string& settings, const std::string& data, int frames,
               std::string* output = nullptr) {
    std::string args = "--headless --frames " + std::to_string(frames) + " --data-dir " + Path(data) +
                       " --report " + Path(data + ".json");
    if (!settings.empty()) {
      std::ofstream(dir_ / (data + "-settings.json")) << settings;
      args += " --settings " + Path(data + "-settings.json");
    }
    auto r = RunGearmend(args);
    EXPECT_EQ(r.code, 0) << r.output;
    if (output) *output = r.output;
    return gm::Json::parse(Text(data + ".json"), nullptr, false);
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  fs::path dir_;
};

TEST_F(KitServicesCli, TheDialogAnsweredAfterTwoSecondsGrantsAndIsNotAskedAgain) {
  std::string out;
  gm::Json r = Run(R"({"consent": {"answer": "accept", "after_s": 2}})", "d", 600, &out);
  EXPECT_EQ(r["consent"]["PrivacyPolicy"], "Granted");
  EXPECT_EQ(r["consent"]["Analytics"], "Granted");
  EXPECT_EQ(r["consent"]["Profiling"], "Unknown");
  EXPECT_EQ(r["prefs"]["consent_status_PrivacyPolicy"], 1);
  EXPECT_EQ(Count(out, "There is no Localization module"), 1u);
  // The second run on the same folder: no dialog (so no pause), the answers read back.
  gm::Json again = Run("", "d", 600, &out);
  EXPECT_EQ(again["consent"]["PrivacyPolicy"], "Granted");
  EXPECT_EQ(again["consent"]["Analytics"], "Granted");
  EXPECT_EQ(Count(out, "There is no Localization module"), 0u);
  EXPECT_DOUBLE_EQ(again["seconds"].get<double>(), 10.0);
}

TEST_F(KitServicesCli, ALeftOpenDialogKeepsTheConsentUnknownAndTheIdentifierOutOfTheReport) {
  for (const char* settings : {R"({"consent": {"answer": "never"}})", ""}) {
    SCOPED_TRACE(settings);
    const std::string data = std::string("open") + (settings[0] ? "1" : "2");
    std::string out;
    gm::Json r = Run(settings, data, 300, &out);
    EXPECT_EQ(r["consent"]["PrivacyPolicy"], "Unknown");
    EXPECT_EQ(r["consent"]["Analytics"], "Unknown");
    EXPECT_FALSE(r["prefs"].contains("consent_status_PrivacyPolicy"));
    EXPECT_EQ(r["advertising_id"]["supported"], true);
    EXPECT_EQ(r["advertising_id"]["consent"], "Granted");
    // The device's identifier is kept in the folder, and appears in neither the report nor the log.
    std::string id = Text(data + "/advertising_id");
    id = id.substr(0, id.find('\n'));
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(Text(data + ".json").find(id), std::string::npos);
    EXPECT_EQ(out.find(id), std::string::npos);
  }
}

TEST_F(KitServicesCli, RemoteValuesArriveOrTheRunGoesOnWithTheDefaultsAndOneLine) {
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
    std::string out;
    gm::Json r = Run(R"({"consent": {"answer": "accept", "after_s": 0}, "servers": {"remote_config": ")" +
                         server.Url(c.path) + R"("}})",
                     data, 600, &out);
    EXPECT_EQ(r["remote_config"]["loaded"], c.loaded);
    if (c.loaded) {
      EXPECT_EQ(r["remote_config"]["values"]["AD_INTERSTITIAL_INTERVAL"], "30");
      EXPECT_EQ(Count(out, "Remote config: fetch failed"), 0u);
    } else {
      EXPECT_TRUE(r["remote_config"]["values"].empty());
      EXPECT_EQ(Count(out, "Remote config: fetch failed"), 1u) << out;
      EXPECT_EQ(Count(out, c.why), 1u) << out;
    }
  }
  EXPECT_EQ(server.Requests(), 4);
}

TEST_F(KitServicesCli, TheBotAcknowledgesTheDialogWithThePointerAndPlaysOn) {
  auto r = RunGearmend("--headless --autoplay 1 --data-dir " + Path("bot") + " --report " + Path("bot.json"));
  ASSERT_EQ(r.code, 0) << r.output;
  gm::Json report = gm::Json::parse(Text("bot.json"), nullptr, false);
  EXPECT_EQ(report["consent"]["PrivacyPolicy"], "Granted");
  EXPECT_EQ(report["consent"]["Analytics"], "Granted");
  ASSERT_EQ(report["cars"].size(), 1u);
  EXPECT_EQ(report["cars"][0]["sold"], true);
  // Acknowledge only: neither link was pressed.
  EXPECT_TRUE(report["opened_urls"].empty());
}

}  // namespace
