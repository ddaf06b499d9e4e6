// The menu's video square and the rewarded unit in whole headless games fed by the loopback Quoll and asset
// servers: the square plays the Quoll queue's games one after another, a script click on it opens the store
// and the next game; the fix-by-video turn without a mediation ad is the Quoll rewarded page. The remote
// values (through the remote-configuration stand-in) decide whether the square may show at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/json/Json.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Texture2D.h"
#include "support/GearmendProcess.h"
#include "support/TestClip.h"
#include "support/TestOutput.h"
#include "tools/asset_server/AssetServer.h"
#include "tools/quoll_server/QuollServer.h"

namespace {

namespace fs = std::filesystem;

bool Have(const char* tool) {
  return gm::testing::RunShell(std::string("command -v ") + tool + " >/dev/null").code == 0;
}

const char* kStore = "market://details?id=com.tarnwick.partsyard&referrer=square";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

gm::Json Game(const char* id, const char* name, gm::Json assets) {
  return {{"app_id", id}, {"app_name", name}, {"app_type", "game"}, {"assets", std::move(assets)}};
}

class VideoSquareScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gm-video-square-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    ASSERT_EQ(gm::testing::SeedConsent((dir / "data").string()).code, 0);
    {
      // A player past the first game with a car waiting in the menu, where the square lives.
      gm::PreferenceStore store(dir / "data" / gm::PreferenceStore::kFileName);
      store.SetInt("object_id", 0);
      store.SetInt("game_count", 2);  // from the third game on, quality control offers the fix by video
    }
    // Two 3 s clips of different colours, written with the media libraries now.
    for (auto [name, y] : {std::pair{"a.mp4", 40}, std::pair{"b.mp4", 150}}) {
      ASSERT_TRUE(gm::testing::WriteTestClip((dir / name).string(), 60, 20, 32, 32, [y = y](int i) {
        return gm::testing::Yuv{y + i, 60 + 2 * i, 190 - 2 * i};
      }));
      assets.Put(name, ReadFile(dir / name), "video/mp4");
    }
    gm::Texture2D creative(16, 8);
    creative.Fill(gm::Color(0.2f, 0.6f, 0.9f, 1));
    auto png = creative.EncodeToPNG();
    assets.Put("r.png", std::string(png.begin(), png.end()), "image/png");
    assets.Put("r.html", "<html><head><title>Rust Bucket</title></head><body></body></html>", "text/html");
    ASSERT_TRUE(assets.Start());
    ASSERT_TRUE(quoll.Start());

    gm::Json a = Game("com.tarnwick.partsyard", "Parts Yard", {{"video", assets.Url("/files/a.mp4")}});
    a["click_url"] = "{base}/click/a";
    a["impression_url"] = "{base}/impression/a";  // the plain tracker; b has none: a display event
    gm::Json b = Game("com.tarnwick.paintshop", "Paint Shop", {{"video", assets.Url("/files/b.mp4")}});
    b["click_url"] = "{base}/click/b";
    gm::Json r = Game("com.tarnwick.rustbucket", "Rust Bucket",
                      {{"html", assets.Url("/files/r.html")}, {"video", assets.Url("/files/r.png")}});
    r["click_url"] = "{base}/click/r";
    gm::Json answer = {{"app", "com.tarnwick.gearmend"},
                       {"ad_units", {{"video", {a, b}}, {"rewarded", {r}}}}};
    quoll.Script("/api/queue", {{200, answer.dump()}});
    quoll.Script("/impression/a", {{200}});
    quoll.Script("/click/a", {{302,
                               "",
                               {{"Location",
                                 "https://play.google.com/store/apps/details?id=com.tarnwick.partsyard"
                                 "&referrer=square"}}}});
    WriteRemote("1.1.10");
    // Every rewarded turn is a cross-promotion one (the mediation SDK's video is what makes it ready).
    gm::Json settings = {{"servers", {{"quoll", quoll.Url("/")}, {"assets", assets.Url("/")}}},
                         {"remote_config", {{"file", (dir / "remote.json").string()}, {"latency_s", 0.1}}},
                         {"mediation", {{"fill_rate", 1.0}}},
                         {"web_views", {{"ad_seconds", 1.0}}}};
    std::ofstream(dir / "settings.json") << settings.dump();
    // The square shows in the menu; a second into the first clip the player presses it.
    std::ofstream(dir / "script.json") << R"([{"wait": {"object": "CrossPromoVideo"}, "timeout": 15},
        {"seconds": 1}, {"click": "CrossPromoVideo"}, {"seconds": 1}])";
  }
  void TearDown() override {
    quoll.Stop();
    assets.Stop();
    if (!HasFailure()) fs::remove_all(dir);
  }
  void WriteRemote(const std::string& storeVersion) {
    std::ofstream(dir / "remote.json", std::ios::trunc) << gm::Json{
        {"CROSS_PROMO_ENABLED", "TRUE"},
        {"STORE_VERSION", storeVersion},
        {"QuollRewardedInterval", "1"}}.dump();
  }
  gm::Json Run(const std::string& args) {
    fs::remove(dir / "report.json");
    auto r = gm::testing::RunGearmend("--headless --seed 1 --data-dir " + (dir / "data").string() +
                                      " --settings " + (dir / "settings.json").string() + " --report " +
                                      (dir / "report.json").string() + " " + args);
    code = r.code;
    output = r.output;
    return gm::Json::parse(ReadFile(dir / "report.json"), nullptr, false);
  }
  // The entries of a report list for one unit, without their "unit" key.
  static gm::Json OfUnit(const gm::Json& list, const std::string& unit) {
    gm::Json out = gm::Json::array();
    for (gm::Json e : list)
      if (e["unit"] == unit) {
        e.erase("unit");
        out.push_back(e);
      }
    return out;
  }

  fs::path dir;
  gm::tools::AssetServer assets;
  gm::tools::QuollServer quoll;
  int code = -1;
  std::string output;
};

TEST_F(VideoSquareScenario, TheSquarePlaysTheQuollGamesAClickOpensTheStoreAndTheRewardedPageFixesTheCar) {
  gm::Json report = Run("--script " + (dir / "script.json").string() + " --autoplay 1");
  ASSERT_EQ(code, 0) << output;
  ASSERT_TRUE(report.is_object()) << output;
  gm::Json cp = report["cross_promotion"];
  EXPECT_EQ(cp["units"], gm::Json::array({"EmbeddedSquare", "Rewarded"}));
  // The square showed a; the click moved it on to b.
  EXPECT_EQ(OfUnit(cp["served"], "EmbeddedSquare"),
            gm::Json::parse(R"([{"app": "com.tarnwick.partsyard"}, {"app": "com.tarnwick.paintshop"}])"));
  EXPECT_EQ(OfUnit(cp["events"], "EmbeddedSquare"), gm::Json::parse(R"([
      {"kind": "impression", "app": "com.tarnwick.partsyard"},
      {"kind": "click", "app": "com.tarnwick.partsyard"},
      {"kind": "impression", "app": "com.tarnwick.paintshop"}])"));
  EXPECT_EQ(quoll.Requests("/impression/a").size(), 1u) << "a's own tracker takes its impression";
  EXPECT_EQ(quoll.Requests("/click/a").size(), 1u);
  ASSERT_FALSE(report["opened_urls"].empty());
  EXPECT_EQ(report["opened_urls"][0], kStore);

  // The fix-by-video request was a cross-promotion turn: the Quoll rewarded page played and rewarded (the
  // mechanism then holds a fresh rewarded ad for the next turn), and no mediation video played.
  gm::Json rewarded = OfUnit(cp["served"], "Rewarded");
  ASSERT_FALSE(rewarded.empty());
  EXPECT_EQ(rewarded[0]["app"], "com.tarnwick.rustbucket");
  EXPECT_EQ(OfUnit(cp["events"], "Rewarded"),
            gm::Json::parse(R"([{"kind": "impression", "app": "com.tarnwick.rustbucket"}])"));
  EXPECT_EQ(report["ads"]["videos"]["CONTINUE"]["success"], 1);
  EXPECT_FALSE(report["ads"]["impressions"]["by_unit"].contains("rewarded_video"));
  ASSERT_EQ(report["cars"].size(), 1u);
  EXPECT_EQ(report["cars"][0]["quality_control"]["fixed"], true);
  EXPECT_EQ(report["cars"][0]["sold"], true);

  // Display events for the games without an impression tracker: b in the square, the rewarded page.
  gm::Json placements = gm::Json::array();
  for (const auto& e : quoll.Requests("/api/event")) {
    gm::Json event = gm::Json::parse(e.body);
    placements.push_back({event["placement_name"], event["promoted_app_id"]});
  }
  EXPECT_EQ(placements, gm::Json::parse(R"([["default", "com.tarnwick.paintshop"],
                                             ["rewarded", "com.tarnwick.rustbucket"]])"));
  EXPECT_EQ(assets.Hits("/files/a.mp4"), 1);
  EXPECT_EQ(assets.Hits("/files/b.mp4"), 1);
}

// Outside store review means a store version at least the game's own (1.1.10); the switch must be on too.
TEST_F(VideoSquareScenario, TheSquareShowsOnlyFromTheGamesOwnStoreVersionOn) {
  std::ofstream(dir / "script.json", std::ios::trunc) << R"([{"seconds": 6}])";
  struct Case {
    std::string storeVersion;
    bool shown;
  } cases[] = {{"1.1.9", false}, {"1.2", true}};
  for (const auto& c : cases) {
    WriteRemote(c.storeVersion);
    fs::remove(dir / "data" / "remote_config_cache.json");  // each run fetches its own values
    gm::Json report = Run("--script " + (dir / "script.json").string());
    ASSERT_EQ(code, 0) << output;
    ASSERT_TRUE(report.is_object()) << output;
    gm::Json cp = report["cross_promotion"];
    EXPECT_EQ(report["remote_config"]["values"]["STORE_VERSION"], c.storeVersion);
    EXPECT_EQ(cp["units"], gm::Json::array({"EmbeddedSquare", "Rewarded"})) << c.storeVersion;
    // Shown, it plays a and then, at the end of a's clip, b.
    gm::Json served = OfUnit(cp["served"], "EmbeddedSquare");
    EXPECT_EQ(!served.empty(), c.shown) << c.storeVersion;
    if (c.shown) {
      EXPECT_EQ(served[0]["app"], "com.tarnwick.partsyard");
    }
    EXPECT_EQ(OfUnit(cp["events"], "EmbeddedSquare").size(), served.size())
        << "one impression per game shown";
  }
}

// The real game in a window under a virtual display: the square plays in the menu (two pictures a moment
// apart differ there), and from the car shop a car for a video brings the Quoll rewarded page over the game,
// closed by a press on its close control. Pictures in test-output/video_square_window.
TEST_F(VideoSquareScenario, InTheWindowTheSquarePlaysAndTheRewardedPageDrawsOverTheGame) {
  if (!Have("xvfb-run") || !Have("Xvfb")) GTEST_SKIP() << "needs xvfb-run and Xvfb (setup.sh installs them)";
  fs::path out = gm::testing::TestOutputDir("video_square_window");
  for (const auto& e : fs::directory_iterator(out)) fs::remove_all(e.path());
  auto window = [&](const char* script) {
    std::ofstream(out / "script.json", std::ios::trunc) << script;
    fs::remove(dir / "report.json");
    auto r = gm::testing::RunShell(
        "env -u WAYLAND_DISPLAY timeout 120 xvfb-run -a -s '-screen 0 600x1000x24' " +
        std::string(GM_BIN_DIR) + "/gearmend --size 540x960 --frames 1 --seed 1 --data-dir " + (dir / "data").string() +
        " --settings " + (dir / "settings.json").string() + " --report " + (dir / "report.json").string() +
        " --script " + (out / "script.json").string());
    output = r.output;
    return r.code;
  };
  ASSERT_EQ(window(R"([{"wait": {"object": "CrossPromoVideo"}, "timeout": 30}, {"seconds": 0.5},
      {"screenshot": "square1.png"}, {"seconds": 0.8}, {"screenshot": "square2.png"}])"),
            0)
      << output;
  {
    gm::PreferenceStore store(dir / "data" / gm::PreferenceStore::kFileName);
    store.SetInt("object_id", -1);  // the next run starts in the car shop
  }
  ASSERT_EQ(window(R"([{"wait": {"object": "car_1/ads"}, "timeout": 30}, {"seconds": 0.5},
      {"click": "car_1/ads"}, {"wait": {"object": "WebViewRewardedClose"}, "timeout": 30}, {"seconds": 0.5},
      {"screenshot": "rewarded.png"}, {"click": "WebViewRewardedClose"}, {"seconds": 0.5},
      {"screenshot": "closed.png"}])"),
            0)
      << output;
  gm::Json report = gm::Json::parse(ReadFile(dir / "report.json"), nullptr, false);
  ASSERT_TRUE(report.is_object()) << output;
  EXPECT_EQ(OfUnit(report["cross_promotion"]["events"], "Rewarded"),
            gm::Json::parse(R"([{"kind": "impression", "app": "com.tarnwick.rustbucket"}])"));

  auto picture = [&](const char* name) {
    auto t = std::make_unique<gm::Texture2D>(1, 1);
    std::string png = ReadFile(out / name);
    EXPECT_TRUE(t->LoadImage(reinterpret_cast<const uint8_t*>(png.data()), png.size())) << name;
    return t;
  };
  // The square's picture (centre 95, 260 from the top left of the 540x960 window) moves on with the clip.
  auto square1 = picture("square1.png"), square2 = picture("square2.png");
  ASSERT_EQ(square1->width(), 540);
  int differing = 0;
  for (int dy = -50; dy <= 50; dy += 10)
    for (int dx = -50; dx <= 50; dx += 10) {
      gm::Color32 a = square1->GetPixel32(95 + dx, square1->height() - 1 - (260 + dy));
      gm::Color32 b = square2->GetPixel32(95 + dx, square2->height() - 1 - (260 + dy));
      differing += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 12;
    }
  EXPECT_GT(differing, 60) << "of 121 points of the square";
  // The rewarded page covers the shop with the creative's blue; closed, it is gone.
  auto blue = [](const gm::Texture2D& t) {
    int n = 0;
    for (int y = 0; y < t.height(); y += 8)
      for (int x = 0; x < t.width(); x += 8) {
        gm::Color32 c = t.GetPixel32(x, y);
        n += std::abs(c.r - 51) < 16 && std::abs(c.g - 153) < 16 && std::abs(c.b - 230) < 16;
      }
    return n;
  };
  EXPECT_GT(blue(*picture("rewarded.png")), 500);
  EXPECT_EQ(blue(*picture("closed.png")), 0);
}

}  // namespace
