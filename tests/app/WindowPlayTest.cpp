// A whole car played in the real window under a virtual display with the real mouse (xdotool through the X
// test extension), with stored progress that has unlocked the dynamometer and the drill. The game's script
// only waits for each screen, prints where its button is (`locate`) and takes the pictures; every press,
// stroke and hold is the mouse's. Nothing waits a fixed time for the game: the driver follows the printed
// lines and the script waits for what each press brings, within generous limits.
#include <gtest/gtest.h>
#include <unistd.h>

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

namespace {

namespace fs = std::filesystem;
using gm::Json;

bool Have(const char* tool) {
  return gm::testing::RunShell(std::string("command -v ") + tool + " >/dev/null").code == 0;
}

// The script for the game and the plan for the mouse, built side by side: each line the script prints is
// matched, in order, by one action of the driver.
struct Play {
  Json script = Json::array();
  std::string plan;

  void Wait(const Json& condition, double timeout = 60) {
    script.push_back({{"wait", condition}, {"timeout", timeout}});
  }
  void Object(const std::string& name) { Wait({{"object", name}}); }
  // The game's own clock, so that a panel has faded in whatever the frame rate.
  void Settle(double seconds = 0.4) { script.push_back({{"seconds", seconds}}); }
  void Shot(const std::string& name) { script.push_back({{"screenshot", name + ".png"}}); }
  // Waits for the element, lets it settle and has the mouse click its centre.
  void Click(const std::string& name) {
    Object(name);
    Settle();
    script.push_back({{"locate", name}});
    plan += "click " + name + "\n";
  }
  // The mouse sweeps rows over the car (pressed on the screen's middle) until the condition holds.
  void Stroke(const Json& until) {
    script.push_back({{"print", "play stroke"}});
    Wait({{"state", "input"}, {"equals", true}});
    Wait(until, 120);
    script.push_back({{"print", "play release"}});
    plan += "stroke\n";
  }
  // The mouse holds the middle of the screen until the condition holds.
  void Hold(const Json& until) {
    script.push_back({{"print", "play hold"}});
    Wait({{"state", "input"}, {"equals", true}});
    Wait(until, 120);
    script.push_back({{"print", "play release"}});
    plan += "hold\n";
  }
};

// The driver: follows the game's printed lines one by one and does what the plan says for each.
const char* kDriver = R"DRIVER(set -u
bin=$1 out=$2 data=$3 plan=$4
log="$out/game.log"
"$bin" --size 540x960 --frames 1 --script "$out/script.json" --report "$out/report.json" --data-dir "$data" > "$log" 2>&1 &
pid=$!
win=$(xdotool search --sync --onlyvisible --name Gearmend | head -n 1)
seen=0
# The next line the script printed (a locate, or a print of "play ..."): sets kind, name, x, y. Fails when the game has ended.
next() {
  seen=$((seen + 1))
  while :; do
    line=$(grep -E '^(locate|play) ' "$log" | sed -n "${seen}p")
    [ -n "$line" ] && break
    kill -0 $pid 2>/dev/null || { echo "driver: the game ended before line $seen"; exit 3; }
    sleep 0.05
  done
  set -- $line
  kind=$1 name=$2 x=${3:-0} y=${4:-0}
}
# True once the script has printed a line beyond the ones read.
ahead() {
  [ "$(grep -cE '^(locate|play) ' "$log")" -gt "$seen" ]
}
expect() {
  next
  [ "$name" = "$1" ] || { echo "driver: expected '$1', the game printed '$line'"; kill $pid; exit 3; }
}
while read -r action what; do
  case $action in
    click)
      expect "$what"
      xdotool mousemove --window "$win" "$x" "$y" click 1 ;;
    stroke)
      expect stroke
      xdotool mousemove --window "$win" 120 610 mousedown 1
      row=0
      while ! ahead; do
        y=$((610 - (row % 4) * 60))
        for step in 0 1 2 3 4 5 6 7 8 9 10; do
          [ $((row % 2)) -eq 0 ] && x=$((120 + step * 30)) || x=$((420 - step * 30))
          xdotool mousemove --window "$win" "$x" "$y"
          sleep 0.03
        done
        row=$((row + 1))
      done
      expect release
      xdotool mouseup 1 ;;
    hold)
      expect hold
      xdotool mousemove --window "$win" 270 480 mousedown 1
      expect release
      xdotool mouseup 1 ;;
  esac
done < "$plan"
wait $pid; rc=$?
exit $rc
)DRIVER";

Json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return Json::parse(s.str(), nullptr, false);
}

TEST(WindowPlayTest, TheRealMousePlaysAWholeCarFromTapToPlayToTheSale) {
  if (!Have("xvfb-run") || !Have("Xvfb") || !Have("xdotool"))
    GTEST_SKIP() << "needs xvfb-run, Xvfb and xdotool (setup.sh installs them)";
  fs::path out = gm::testing::TestOutputDir("window_play");
  for (const auto& e : fs::directory_iterator(out)) fs::remove_all(e.path());
  fs::path data = fs::temp_directory_path() / ("gm-window-play-" + std::to_string(getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  ASSERT_EQ(gm::testing::SeedConsent(data.string()).code, 0);
  {
    gm::PreferenceStore store(data / gm::PreferenceStore::kFileName);
    store.SetInt("object_id", 0);
    store.SetInt("game_count", 4);
    store.SetInt("tool_count", 4);
    store.SetInt("coins", 5000);
    store.SetString("dynamometer_unlocked", "True");
    store.SetString("drill_unlocked", "True");
  }

  Play p;
  p.Object("tapToPlay");
  p.Settle();
  p.Shot("01_tap_to_play");
  // The first stroke starts on the prompt: its first touch is the car's.
  p.Stroke({{"car", "phase_precision"}, {"atLeast", 0.05}});
  p.Object("doneButton");
  p.Settle();
  p.Shot("02_polishing");
  p.Click("doneButton");
  p.Object("colors");
  p.Settle(0.7);
  p.Click("color_3");  // a locked colour: its pop-up, where the coins buy it
  p.Object("colorBuyAvailable");
  p.Settle();
  p.Shot("03_colour_pop_up");
  p.Click("colorBuyAvailable");
  p.Wait({{"state", "color_id"}, {"equals", 3}});
  p.Settle();
  p.Shot("04_colours");
  p.Stroke({{"car", "phase_precision"}, {"atLeast", 0.05}});
  p.Click("doneButton");
  p.Object("qualityControl");
  p.Shot("05_quality_control");
  p.Click("inaccuracy/continueButton");
  p.Click("rimsNext");  // the shop opens on the stock rims
  p.Object("rimBuy");
  p.Settle();
  p.Shot("06_rims_shop");
  p.Click("rimBuy");  // rim 1 for 1,000 of the coins
  p.Wait({{"state", "phase"}, {"equals", 2}});
  p.Settle(0.7);
  p.Shot("07_wheels");
  // Each wheel: hold while the drill unscrews it until the game lets go, then again while the new one goes
  // on; then the car turns to the next wheel.
  for (int wheel = 0; wheel < 4; ++wheel) {
    p.Hold({{"state", "input"}, {"equals", false}});
    p.Settle(0.3);
    p.Hold({{"state", "input"}, {"equals", false}});
    p.Settle(0.6);
  }
  p.Object("dynoTest");
  p.Settle(0.7);
  p.Shot("08_dyno");
  // Revs up through the countdown and the run, held until the summary comes.
  p.Hold({{"object", "summary"}});
  p.Settle(0.7);
  p.Shot("09_summary");
  p.Object("takeOfferButton");
  p.Settle();
  p.Shot("10_offers");
  p.Click("nextButton");
  p.Click("takeOfferButton");
  p.Object("normalButton");
  p.Settle();
  p.Shot("11_reward");
  p.Click("normalButton");
  p.Wait({{"car", "sold"}, {"equals", true}});
  p.Click("levelProgress/continueButton");
  p.Settle();
  p.Shot("12_after_the_sale");
  std::ofstream(out / "script.json") << p.script.dump(1);
  std::ofstream(out / "plan.txt") << p.plan;
  std::ofstream(out / "driver.sh") << kDriver;

  auto r =
      gm::testing::RunShell("env -u WAYLAND_DISPLAY timeout 110 xvfb-run -a -s '-screen 0 600x1000x24' sh " +
                            (out / "driver.sh").string() + " " + GM_BIN_DIR + "/gearmend " + out.string() +
                            " " + data.string() + " " + (out / "plan.txt").string());
  std::ifstream logFile(out / "game.log");
  std::stringstream log;
  log << logFile.rdbuf();
  ASSERT_EQ(r.code, 0) << r.output << "\n" << log.str();

  Json report = ReadJson(out / "report.json");
  ASSERT_TRUE(report.is_object()) << log.str();
  ASSERT_EQ(report["cars"].size(), 1u) << report.dump(2);
  const Json& car = report["cars"][0];
  ASSERT_TRUE(car["finished"].is_object()) << report.dump(2);
  EXPECT_EQ(car["sold"], true);
  EXPECT_EQ(car["finished"]["wheels_changed"], true);
  EXPECT_GT(car["finished"]["measured_power"].get<int>(), 0);
  EXPECT_EQ(car["finished"]["accepted_offer"], 1);
  EXPECT_EQ(report["prefs"]["color_3"], "True");  // bought in the pop-up
  EXPECT_EQ(report["state"]["object_id"], -1);    // the car left with its sale
  // Both phases were worked by the strokes.
  EXPECT_GE(car["phases"][0]["precision"].get<double>(), 0.05) << car.dump(2);
  EXPECT_GE(car["phases"][1]["precision"].get<double>(), 0.05) << car.dump(2);
  std::vector<std::string> want{"tapToPlay",      "phaseControl", "colors",       "colorPopup",
                                "qualityControl", "inaccuracy",   "rimsShop",     "dynoTest",
                                "summary",        "offers",       "levelProgress"};
  size_t at = 0;
  for (const std::string& name : report["screens"].get<std::vector<std::string>>())
    if (at < want.size() && name == want[at]) ++at;
  EXPECT_EQ(at, want.size()) << report["screens"].dump();
  // The window's pictures of each screen.
  for (const char* name : {"01_tap_to_play", "03_colour_pop_up", "06_rims_shop", "07_wheels", "08_dyno",
                           "10_offers", "12_after_the_sale"}) {
    auto t = gm::Texture2D::FromPNGFile((out / (std::string(name) + ".png")).string());
    ASSERT_TRUE(t) << name;
    EXPECT_EQ(t->width(), 540);
    EXPECT_EQ(t->height(), 960);
  }
  if (!HasFailure()) fs::remove_all(data);
}

}  // namespace
