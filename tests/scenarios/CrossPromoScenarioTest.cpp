// The cross-promotion ads in whole headless games against the loopback Quoll and asset servers: the
// interstitial mechanism's cross-promotion turn shows the Quoll queue's game, its impression and click reach
// the fakes and the store opens; with the servers down the game plays on with its other ads.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Texture2D.h"
#include "support/GearmendProcess.h"
#include "support/TestOutput.h"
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

// The real game in a window under a virtual display: a player with a car waiting ends its first two phases
// with the done button, each end an interstitial turn (every second one cross-promotion): the next phase,
// then the rims shop. The first turn is the mediation SDK's full-screen ad, closed by its close control; the
// second is the Quoll interstitial page, drawn over the game with the creative's picture, closed by its
// close control. Pictures in
// test-output/crosspromo_interstitial_window.
TEST_F(CrossPromoScenario, InTheWindowTheSecondInterstitialTurnIsTheQuollPageOverTheGame) {
  for (const char* tool : {"xvfb-run", "Xvfb"})
    if (gm::testing::RunShell(std::string("command -v ") + tool + " >/dev/null").code != 0)
      GTEST_SKIP() << "needs xvfb-run and Xvfb (setup.sh installs them)";
  fs::path out = gm::testing::TestOutputDir("crosspromo_interstitial_window");
  for (const auto& e : fs::directory_iterator(out)) fs::remove_all(e.path());
  {
    // Past the first game, with a car waiting and the drill unlocked, so that painting confirmed brings the
    // rims shop and its turn; quality control (from the third game on) stays out of the way.
    gm::PreferenceStore store(dir / "data" / gm::PreferenceStore::kFileName);
    store.SetInt("object_id", 0);
    store.SetInt("game_count", 1);
    store.SetInt("tool_count", 3);
    store.SetString("drill_unlocked", "True");
  }
  std::ofstream(dir / "remote.json", std::ios::trunc)
      << R"({"QuollInterstitialInterval": "2", "AD_INTERSTITIAL_INTERVAL": "1", "AD_VID_TO_INT_INTERVAL": "0",
        "AD_INTERSTITIAL_BETWEEN": "TRUE"})";
  gm::Json settings = {{"servers", {{"quoll", quoll.Url("/")}, {"assets", assets.Url("/")}}},
                       {"remote_config", {{"file", (dir / "remote.json").string()}, {"latency_s", 0.1}}},
                       {"mediation", {{"fill_rate", 1.0}, {"load_latency_s", 0.5}}}};
  std::ofstream(dir / "settings.json", std::ios::trunc) << settings.dump();
  // A phase ends: the first touch of the car, then the done button once it shows.
  const char* phase = R"({"wait": {"object": "tapToPlay"}, "timeout": 60}, {"seconds": 0.5},
      {"down": [270, 420]}, {"frames": 3}, {"up": true},
      {"wait": {"object": "doneButton"}, "timeout": 60}, {"seconds": 0.5}, {"click": "doneButton"})";
  // The remote values, the Quoll queue and the page's files arrive in the first seconds.
  std::ofstream(out / "script.json") << std::string("[{\"seconds\": 3}, ") + phase + R"(,
      {"wait": {"object": "MediationAdClose"}, "timeout": 60}, {"seconds": 0.5},
      {"screenshot": "mediation.png"}, {"click": "MediationAdClose"}, {"seconds": 1.5}, )" +
                                            phase + R"(,
      {"wait": {"object": "WebViewInterstitialClose"}, "timeout": 60}, {"seconds": 0.5},
      {"screenshot": "interstitial.png"}, {"click": "WebViewInterstitialClose"}, {"seconds": 0.5},
      {"screenshot": "closed.png"}])";
  auto r = gm::testing::RunShell(
      "env -u WAYLAND_DISPLAY timeout 200 xvfb-run -a -s '-screen 0 600x1000x24' " + std::string(GM_BIN_DIR) +
      "/gearmend --size 540x960 --frames 1 --seed 1 --data-dir " + (dir / "data").string() + " --settings " +
      (dir / "settings.json").string() + " --report " + (dir / "report.json").string() + " --script " +
      (out / "script.json").string());
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(dir / "report.json");
  gm::Json report = gm::Json::parse(in, nullptr, false);
  ASSERT_TRUE(report.is_object()) << r.output;
  // Both turns were seen; the second was the Quoll game's page, its impression told by a display event.
  ASSERT_EQ(report["ads"]["interstitials"].size(), 2u) << report["ads"].dump();
  EXPECT_EQ(report["ads"]["impressions"]["by_unit"]["interstitial"]["count"], 1);
  EXPECT_EQ(report["cross_promotion"]["events"],
            gm::Json::array(
                {{{"kind", "impression"}, {"unit", "Interstitial"}, {"app", "com.tarnwick.partsyard"}}}));
  ASSERT_EQ(quoll.Requests("/api/event").size(), 1u);
  EXPECT_TRUE(report["opened_urls"].empty()) << "closed, not clicked";

  auto picture = [&](const char* name) {
    auto t = std::make_unique<gm::Texture2D>(1, 1);
    std::ifstream file(out / name, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(t->LoadImage(reinterpret_cast<const uint8_t*>(png.data()), png.size())) << name;
    return t;
  };
  auto shown = picture("interstitial.png"), closed = picture("closed.png");
  ASSERT_EQ(shown->width(), 540);
  // Points of a grid every 6 pixels in the creative's orange (230, 102, 26).
  auto orange = [](const gm::Texture2D& t) {
    int n = 0;
    for (int y = 0; y < t.height(); y += 6)
      for (int x = 0; x < t.width(); x += 6) {
        gm::Color32 c = t.GetPixel32(x, y);
        n += std::abs(c.r - 230) < 16 && std::abs(c.g - 102) < 16 && std::abs(c.b - 26) < 16;
      }
    return n;
  };
  EXPECT_GT(orange(*shown), 1500) << "the creative's picture fills a good part of the page";
  EXPECT_EQ(orange(*closed), 0);
  EXPECT_EQ(orange(*picture("mediation.png")), 0) << "the first turn is the mediation SDK's own creative";
  // The game shows through the page's dark backdrop: where the page is dark, its brightness follows the
  // game's as it stands once the page is closed (the rims shop waits unchanged under it). A page drawn on
  // nothing, or an opaque one, would be flat there.
  std::vector<double> game, page;
  for (int y = 0; y < shown->height(); y += 8)
    for (int x = 0; x < shown->width(); x += 8) {
      gm::Color32 a = shown->GetPixel32(x, y), b = closed->GetPixel32(x, y);
      double dark = (a.r + a.g + a.b) / 3.0;
      if (dark >= 60) continue;  // the page's own name, picture, install and close areas
      page.push_back(dark);
      game.push_back((b.r + b.g + b.b) / 3.0);
    }
  auto spread = [](const std::vector<double>& v, double& mean) {
    mean = 0;
    for (double e : v) mean += e / v.size();
    double var = 0;
    for (double e : v) var += (e - mean) * (e - mean) / v.size();
    return std::sqrt(var);
  };
  ASSERT_GT(page.size(), 3000u);
  double gameMean = 0, pageMean = 0;
  double gameSpread = spread(game, gameMean), pageSpread = spread(page, pageMean);
  double covariance = 0;
  for (size_t i = 0; i < page.size(); ++i)
    covariance += (game[i] - gameMean) * (page[i] - pageMean) / page.size();
  EXPECT_GT(gameSpread, 20) << "the game under the backdrop";
  EXPECT_GT(pageSpread, 1) << "the backdrop is not flat";
  EXPECT_GT(covariance / (gameSpread * pageSpread + 1e-9), 0.8) << "the backdrop follows the game under it";
}

}  // namespace
