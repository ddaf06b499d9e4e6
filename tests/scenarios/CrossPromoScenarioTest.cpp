// The cross-promotion ads in whole headless games against the loopback Quoll and asset servers: the
// interstitial mechanism's cross-promotion turn shows the Quoll queue's game, its impression and click reach
// the fakes and the store opens; with the servers down the game plays on with its other ads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/json/Json.h"
#include "platform/render/Texture2D.h"
#include "support/GearmendProcess.h"
#include "tools/asset_server/AssetServer.h"
#include "tools/quoll_server/QuollServer.h"

namespace {

namespace fs = std::filesystem;

const char* kStore = "market://details?id=com.tarnwick.partsyard&referrer=gearmend";

class CrossPromoScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gm-crosspromo-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    ASSERT_EQ(gm::testing::SeedConsent((dir / "data").string()).code, 0);
    gm::Texture2D creative(16, 8);
    creative.Fill(gm::Color(0.9f, 0.4f, 0.1f, 1));
    auto png = creative.EncodeToPNG();
    assets.Put("i.png", std::string(png.begin(), png.end()), "image/png");
    assets.Put("i.html", "<html><head><title>Parts Yard</title></head><body></body></html>", "text/html");
    ASSERT_TRUE(assets.Start());
    ASSERT_TRUE(quoll.Start());
    gm::Json answer = {
        {"app", "com.tarnwick.gearmend"},
        {"ad_units",
         {{"interstitial",
           {{{"app_id", "com.tarnwick.partsyard"},
             {"app_name", "Parts Yard"},
             {"app_type", "game"},
             {"click_url", "{base}/click/i"},
             {"assets", {{"html", assets.Url("/files/i.html")}, {"video", assets.Url("/files/i.png")}}}}}}}}};
    quoll.Script("/api/queue", {{200, answer.dump()}});
    quoll.Script("/click/i", {{302,
                               "",
                               {{"Location",
                                 "https://play.google.com/store/apps/details?id=com.tarnwick.partsyard"
                                 "&referrer=gearmend"}}}});
    // Every second interstitial turn is a cross-promotion one; turns are let through every second.
    std::ofstream(dir / "remote.json")
        << R"({"QuollInterstitialInterval": "2", "AD_INTERSTITIAL_INTERVAL": "1",
        "AD_VID_TO_INT_INTERVAL": "0"})";
    gm::Json settings = {{"servers", {{"quoll", quoll.Url("/")}, {"assets", assets.Url("/")}}},
                         {"remote_config", {{"file", (dir / "remote.json").string()}, {"latency_s", 0.1}}},
                         {"mediation", {{"fill_rate", 1.0}}},
                         {"web_views", {{"click", true}, {"ad_seconds", 2.0}}}};
    std::ofstream(dir / "settings.json") << settings.dump();
  }
  void TearDown() override {
    quoll.Stop();
    assets.Stop();
    if (!HasFailure()) fs::remove_all(dir);
  }
  gm::Json Play(int cars) {
    auto r = gm::testing::RunGearmend(
        "--headless --seed 1 --autoplay " + std::to_string(cars) + " --data-dir " + (dir / "data").string() +
        " --settings " + (dir / "settings.json").string() + " --report " + (dir / "report.json").string());
    EXPECT_EQ(r.code, 0) << r.output;
    output = r.output;
    std::ifstream in(dir / "report.json");
    std::stringstream text;
    text << in.rdbuf();
    return gm::Json::parse(text.str(), nullptr, false);
  }
  size_t Lines(std::string_view part) const {
    size_t n = 0;
    for (size_t at = output.find(part); at != std::string::npos; at = output.find(part, at + 1)) ++n;
    return n;
  }

  fs::path dir;
  gm::tools::AssetServer assets;
  gm::tools::QuollServer quoll;
  std::string output;
};

TEST_F(CrossPromoScenario, TheCrossPromotionTurnShowsTheQuollGameAndReportsItsImpressionAndClick) {
  gm::Json report = Play(2);
  ASSERT_TRUE(report.is_object()) << output;
  // Two turns: the first from the mediation SDK, the second the cross-promotion interstitial.
  ASSERT_EQ(report["ads"]["interstitials"].size(), 2u) << report["ads"].dump();
  EXPECT_EQ(report["ads"]["impressions"]["by_unit"]["interstitial"]["count"], 1);
  gm::Json cp = report["cross_promotion"];
  EXPECT_EQ(cp["started"], true);
  EXPECT_EQ(cp["units"], gm::Json::array({"Interstitial"}));
  gm::Json expected =
      gm::Json::array({{{"kind", "impression"}, {"unit", "Interstitial"}, {"app", "com.tarnwick.partsyard"}},
                       {{"kind", "click"}, {"unit", "Interstitial"}, {"app", "com.tarnwick.partsyard"}}});
  EXPECT_EQ(cp["events"], expected);

  ASSERT_EQ(quoll.Requests("/api/queue").size(), 1u);
  auto events = quoll.Requests("/api/event");
  ASSERT_EQ(events.size(), 1u) << "one display event for the ad without an impression URL";
  gm::Json event = gm::Json::parse(events[0].body);
  EXPECT_EQ(event["placement_name"], "interstitial");
  EXPECT_EQ(event["promoted_app_id"], "com.tarnwick.partsyard");
  EXPECT_EQ(event["asset"], assets.Url("/files/i.png"));
  EXPECT_EQ(quoll.Requests("/click/i").size(), 1u);
  EXPECT_EQ(report["opened_urls"], gm::Json::array({kStore}));
  EXPECT_EQ(assets.Hits("/files/i.html"), 1);
  EXPECT_EQ(assets.Hits("/files/i.png"), 1);
}

TEST_F(CrossPromoScenario, AnInstalledGameIsNeitherShownNorDownloaded) {
  gm::Json settings = gm::Json::parse(std::ifstream(dir / "settings.json"));
  settings["installed_apps"] = {"com.tarnwick.partsyard"};
  std::ofstream(dir / "settings.json", std::ios::trunc) << settings.dump();
  gm::Json report = Play(2);
  ASSERT_TRUE(report.is_object()) << output;
  EXPECT_EQ(report["cross_promotion"]["units"], gm::Json::array({"Interstitial"}));
  EXPECT_TRUE(report["cross_promotion"]["events"].empty());
  EXPECT_TRUE(report["opened_urls"].empty());
  EXPECT_EQ(assets.Hits("/files/i.html") + assets.Hits("/files/i.png"), 0);
  EXPECT_TRUE(quoll.Requests("/api/event").empty());
}

TEST_F(CrossPromoScenario, WithTheServersDownTheGamePlaysOnWithoutCrossPromotionAndLogsEachFailureOnce) {
  quoll.Stop();
  assets.Stop();
  gm::Json report = Play(2);
  ASSERT_TRUE(report.is_object()) << output;
  EXPECT_EQ(report["cars"].size(), 2u);
  gm::Json cp = report["cross_promotion"];
  EXPECT_EQ(cp["started"], true);
  EXPECT_TRUE(cp["units"].empty());
  EXPECT_TRUE(cp["events"].empty());
  EXPECT_TRUE(report["opened_urls"].empty());
  // Every interstitial turn was served by the mediation SDK.
  ASSERT_FALSE(report["ads"]["interstitials"].empty());
  EXPECT_EQ(report["ads"]["impressions"]["by_unit"]["interstitial"]["count"],
            report["ads"]["interstitials"].size());
  EXPECT_EQ(Lines("[quoll]"), 1u) << output;
  EXPECT_EQ(Lines("[quoll] Exception during communication with server."), 1u) << output;
  EXPECT_EQ(Lines("[cp]") + Lines("[CP]"), 0u) << output;
}

}  // namespace
