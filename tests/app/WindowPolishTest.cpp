#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/json/Json.h"
#include "platform/render/Texture2D.h"
#include "support/GearmendProcess.h"

namespace {

namespace fs = std::filesystem;

using Result = gm::testing::GearmendResult;
const auto Shell = gm::testing::RunShell;

bool Have(const char* tool) {
  return Shell(std::string("command -v ") + tool + " >/dev/null").code == 0;
}

gm::Json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return gm::Json::parse(s.str(), nullptr, false);
}

// Polished, the body is bare primer grey: little saturation and not dark, warmed a little by the garage
// light; rust is dark and strongly saturated.
bool BareGrey(const gm::Color32& c) {
  int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  return hi > 70 && hi - lo < 0.3 * hi;
}

// Bare grey pixels in a square around a point given from the top left.
int BareAround(const gm::Texture2D& img, int x, int yFromTop, int half) {
  int n = 0;
  for (int dy = -half; dy <= half; ++dy)
    for (int dx = -half; dx <= half; ++dx)
      n += BareGrey(img.GetPixel32(x + dx, img.height() - 1 - (yFromTop + dy)));
  return n;
}

// The real window under a virtual display, with the real mouse (through the X test extension): holding the
// left button on the car polishes it where the tool is, a quarter further from the screen centre than the
// pointer and an eighth of the screen height above it.
TEST(WindowPolishTest, HoldingTheMouseOnTheCarPolishesIt) {
  if (!Have("xvfb-run") || !Have("Xvfb") || !Have("xdotool"))
    GTEST_SKIP() << "needs xvfb-run, Xvfb and xdotool (setup.sh installs them)";
  fs::path dir = fs::temp_directory_path() / ("gm-window-polish-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string bin = std::string(GM_BIN_DIR) + "/gearmend";

  // The tool should land on the bonnet at (150, 450) from the top left of the 540x960 window; the pointer
  // that puts it there is (174, 552).
  const int toolX = 150, toolY = 450, mouseX = 174, mouseY = 552;

  // The script keeps the window open until the hold has polished a share of the body and a moment longer
  // (the frame rate of a loaded machine decides how far a frame gets), then lets the game's finger go (the
  // tool moves back to rest) and takes the picture a second later.
  // The mouse goes down once the game says the car is there to touch (a press during start-up would land
  // on the loading window).
  std::ofstream(dir / "hold.json")
      << R"([{"wait": {"object": "tapToPlay"}, "timeout": 60}, {"seconds": 0.4}, {"print": "play hold"},
             {"wait": {"car": "phase_precision", "atLeast": 0.01}, "timeout": 60},
             {"seconds": 1.5}, {"up": true}, {"seconds": 1}])";
  std::ofstream(dir / "idle.json") << R"([{"wait": {"object": "TouchSurface"}}, {"seconds": 2}])";
  std::ofstream(dir / "run.sh")
      << "set -u\n"
         "\"$1\" --size 540x960 --frames 1 --script \"$2\" --report \"$3\" --screenshot \"$4\" "
         "--data-dir \"$5\" > \"$4.log\" 2>&1 &\n"
         "pid=$!\n"
         "if [ \"$6\" = hold ]; then\n"
         "  win=$(xdotool search --sync --onlyvisible --name Gearmend | head -n 1)\n"
         "  while ! grep -q '^play hold' \"$4.log\"; do kill -0 $pid 2>/dev/null || break; sleep 0.05; done\n"
         "  xdotool mousemove --window \"$win\" "
      << mouseX << " " << mouseY
      << " mousedown 1\n"
         "fi\n"
         "wait $pid; rc=$?\n"
         "[ \"$6\" = hold ] && xdotool mouseup 1\n"
         "cat \"$4.log\"\n"
         "exit $rc\n";
  auto run = [&](const std::string& name, const char* mode) {
    std::string d = (dir / name).string();
    // The consent is given beforehand: the privacy dialog would take the first press.
    if (gm::testing::SeedConsent(d + "-data").code != 0) return Result{-1, "could not store the consent"};
    return Shell("env -u WAYLAND_DISPLAY timeout 150 xvfb-run -a -s '-screen 0 600x1000x24' sh " +
                 (dir / "run.sh").string() + " " + bin + " " +
                 (dir / (std::string(mode) + ".json")).string() + " " + d + "-report.json " + d + ".png " +
                 d + "-data " + mode);
  };

  Result idle = run("idle", "idle");
  ASSERT_EQ(idle.code, 0) << idle.output;
  Result hold = run("hold", "hold");
  ASSERT_EQ(hold.code, 0) << hold.output;

  gm::Json before = ReadJson(dir / "idle-report.json"), after = ReadJson(dir / "hold-report.json");
  ASSERT_TRUE(before["cars"].is_array() && after["cars"].is_array()) << after.dump(2);
  ASSERT_EQ(after["cars"].size(), 1u);
  EXPECT_LT(before["cars"][0]["phase_precision"].get<double>(), 0.01);
  EXPECT_GE(after["cars"][0]["phase_precision"].get<double>(), 0.01);
  EXPECT_GT(after["cars"][0]["precision"].get<double>(), before["cars"][0]["precision"].get<double>());

  // Visibly: the rusty bonnet under the tool is bare grey where it was polished.
  auto a = gm::Texture2D::FromPNGFile((dir / "idle.png").string());
  auto b = gm::Texture2D::FromPNGFile((dir / "hold.png").string());
  ASSERT_TRUE(a && b);
  ASSERT_EQ(b->width(), 540);
  ASSERT_EQ(b->height(), 960);
  int bareBefore = BareAround(*a, toolX, toolY, 20), bareAfter = BareAround(*b, toolX, toolY, 20);
  EXPECT_LT(bareBefore, 41 * 41 / 10);
  EXPECT_GT(bareAfter, 41 * 41 / 2) << "bare grey pixels around the tool: " << bareBefore << " before";
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
