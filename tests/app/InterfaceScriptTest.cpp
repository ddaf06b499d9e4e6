// A whole car played headless by an automation script of clicks on named elements and pointer strokes only,
// with stored progress that has unlocked the dynamometer and the drill; a picture of each screen at
// 1080x1920 is left under test-output/screens for a reviewer.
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
#include "support/TestOutput.h"

namespace {

namespace fs = std::filesystem;

gm::Json Wait(const char* object, double timeout = 30) {
  return {{"wait", {{"object", object}}}, {"timeout", timeout}};
}
gm::Json Shot(const std::string& name) {
  return {{"screenshot", name + ".png"}};
}

// Strokes over the car in view: rows across the middle of the screen, the finger held between them.
void Strokes(gm::Json& s) {
  s.push_back({{"down", {240, 700}}});
  for (int row = 0; row < 4; ++row)
    for (int x : {240, 540, 840}) {
      s.push_back({{"move", {row % 2 ? 1080 - x : x, 700 + row * 120}}});
      s.push_back({{"frames", 6}});
    }
  s.push_back({{"up", true}});
  s.push_back({{"frames", 2}});
}

TEST(InterfaceScriptTest, AScriptOfClicksAndStrokesPlaysAWholeCarThroughEveryScreen) {
  fs::path dir = fs::temp_directory_path() / ("gm-iface-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::path shots = gm::testing::TestOutputDir("screens");
  fs::create_directories(dir / "data");
  ASSERT_EQ(gm::testing::SeedConsent((dir / "data").string()).code, 0);
  {
    gm::PreferenceStore store(dir / "data" / gm::PreferenceStore::kFileName);
    store.SetInt("object_id", 0);
    store.SetInt("game_count", 4);
    store.SetInt("tool_count", 4);
    store.SetInt("coins", 5000);
    store.SetString("dynamometer_unlocked", "True");
    store.SetString("drill_unlocked", "true");  // read without regard to case
  }
  gm::Json s = gm::Json::array();
  s.push_back(Wait("tapToPlay"));
  s.push_back({{"frames", 20}});
  s.push_back(Shot("01_tap_to_play"));
  Strokes(s);  // the first touch of the car and some polishing
  s.push_back(Wait("doneButton"));
  s.push_back({{"frames", 15}});
  s.push_back(Shot("02_polishing"));
  s.push_back({{"click", "doneButton"}});
  s.push_back(Wait("colors"));
  s.push_back({{"frames", 20}});
  s.push_back({{"click", "color_1"}});  // an owned colour
  s.push_back({{"frames", 10}});
  s.push_back(Shot("03_colours"));
  s.push_back({{"click", "color_3"}});  // a locked one: its pop-up, where the coins buy it
  s.push_back(Wait("colorBuyAvailable"));
  s.push_back({{"frames", 15}});
  s.push_back(Shot("04_colour_pop_up"));
  s.push_back({{"click", "colorBuyAvailable"}});
  s.push_back({{"frames", 15}});
  Strokes(s);
  s.push_back(Wait("doneButton"));
  s.push_back({{"frames", 15}});
  s.push_back({{"click", "doneButton"}});
  // Quality control finds the spots left; the player carries on past them.
  s.push_back(Wait("qualityControl"));
  s.push_back({{"frames", 12}});
  s.push_back(Shot("05_quality_control"));
  s.push_back(Wait("inaccuracy/continueButton"));
  s.push_back({{"frames", 15}});
  s.push_back(Shot("06_missed_spots"));
  s.push_back({{"click", "inaccuracy/continueButton"}});
  s.push_back(Wait("rimsNext"));  // the shop opens on the stock rims
  s.push_back({{"frames", 15}});
  s.push_back({{"click", "rimsNext"}});
  s.push_back(Wait("rimBuy"));
  s.push_back({{"frames", 15}});
  s.push_back(Shot("07_rims_shop"));
  s.push_back({{"click", "rimBuy"}});  // rim 1 for 1,000 of the 5,000 coins
  s.push_back({{"wait", {{"state", "phase"}, {"equals", 2}}}});
  // Four wheels: hold while the drill unscrews, press again and hold while the new one goes on.
  s.push_back({{"frames", 30}});
  s.push_back(Shot("08_wheels"));
  for (int wheel = 0; wheel < 4; ++wheel) {
    s.push_back({{"down", {540, 960}}});
    s.push_back({{"seconds", 4.2}});
    s.push_back({{"up", true}});
    s.push_back({{"frames", 6}});
    s.push_back({{"down", {540, 960}}});
    s.push_back({{"seconds", 7}});
    s.push_back({{"up", true}});
    s.push_back({{"seconds", 0.6}});
  }
  s.push_back(Wait("dynoTest", 20));
  s.push_back({{"frames", 30}});
  s.push_back(Shot("09_dyno"));
  s.push_back({{"down", {540, 960}}});  // revs up through the countdown and the run
  s.push_back({{"seconds", 3}});
  s.push_back(Shot("10_dyno_run"));
  s.push_back({{"seconds", 5}});
  s.push_back({{"up", true}});
  s.push_back(Wait("summary", 40));
  s.push_back({{"seconds", 1}});
  s.push_back(Shot("11_summary"));
  s.push_back(Wait("takeOfferButton", 20));
  s.push_back({{"frames", 20}});
  s.push_back(Shot("12_offers"));
  s.push_back({{"click", "nextButton"}});
  s.push_back({{"frames", 30}});
  s.push_back({{"click", "takeOfferButton"}});
  s.push_back(Wait("normalButton"));
  s.push_back({{"frames", 20}});
  s.push_back(Shot("13_reward"));
  s.push_back({{"click", "normalButton"}});
  s.push_back({{"frames", 10}});
  s.push_back(Shot("14_coins_flying"));
  s.push_back(Wait("levelProgress/continueButton", 20));
  s.push_back({{"frames", 20}});
  s.push_back(Shot("15_level_progress"));
  s.push_back({{"click", "levelProgress/continueButton"}});
  s.push_back({{"frames", 30}});
  std::ofstream(shots / "script.json") << s.dump(1);

  auto r = gm::testing::RunGearmend("--headless --seed 3 --script " + (shots / "script.json").string() +
                                    " --data-dir " + (dir / "data").string() + " --report " +
                                    (dir / "report.json").string());
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(dir / "report.json");
  std::stringstream text;
  text << in.rdbuf();
  gm::Json report = gm::Json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(report.is_object());
  const gm::Json& car = report["cars"][0];
  ASSERT_TRUE(car["finished"].is_object()) << report.dump(2);
  EXPECT_EQ(car["sold"], true);
  EXPECT_EQ(car["finished"]["wheels_changed"], true);
  EXPECT_GT(car["finished"]["measured_power"].get<int>(), 0);
  EXPECT_EQ(car["finished"]["accepted_offer"], 1);
  EXPECT_EQ(report["prefs"]["color_3"], "True");  // bought
  EXPECT_EQ(report["state"]["color_id"], 3);
  EXPECT_EQ(report["state"]["wheel_id"], -1);  // the car left with its sale
  EXPECT_EQ(report["state"]["object_id"], -1);
  // The screens in the order the player met them.
  std::vector<std::string> want{"tapToPlay",      "phaseControl", "colors",       "colorPopup",
                                "qualityControl", "inaccuracy",   "rimsShop",     "dynoTest",
                                "summary",        "offers",       "levelProgress"};
  std::vector<std::string> shown = report["screens"].get<std::vector<std::string>>();
  size_t at = 0;
  for (const std::string& name : shown)
    if (at < want.size() && name == want[at]) ++at;
  EXPECT_EQ(at, want.size()) << report["screens"].dump();
  // Every screen's picture is a whole 1080x1920 frame.
  for (const char* name : {"01_tap_to_play", "07_rims_shop", "09_dyno", "12_offers", "15_level_progress"}) {
    auto t = gm::Texture2D::FromPNGFile((shots / (std::string(name) + ".png")).string());
    ASSERT_TRUE(t) << name;
    EXPECT_EQ(t->width(), 1080);
    EXPECT_EQ(t->height(), 1920);
  }
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
