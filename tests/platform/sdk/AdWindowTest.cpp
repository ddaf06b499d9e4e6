#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/Texture2D.h"
#include "support/GearmendProcess.h"
#include "support/TestOutput.h"

namespace gm {
namespace {

namespace fs = std::filesystem;

bool Have(const char* tool) {
  return gm::testing::RunShell(std::string("command -v ") + tool + " >/dev/null").code == 0;
}

bool Near(const Color32& c, int r, int g, int b) {
  return std::abs(c.r - r) < 12 && std::abs(c.g - g) < 12 && std::abs(c.b - b) < 12;
}

// In a real window under a virtual display: the rewarded ad covers the screen with its countdown, its close
// button appears when the countdown ends, and a real mouse click there (X test extension) closes it with
// the reward. The pictures stay in the test's output folder.
TEST(AdWindowTest, ARewardedAdIsDrawnFullScreenAndClosedByAClickAfterItsCountdown) {
  if (!Have("xvfb-run") || !Have("Xvfb") || !Have("xdotool"))
    GTEST_SKIP() << "needs xvfb-run, Xvfb and xdotool (setup.sh installs them)";
  fs::path out = gm::testing::TestOutputDir("ad_window");
  for (const char* f : {"countdown.png", "close.png", "after.png"}) fs::remove(out / f);
  fs::path script = out / "run.sh";
  std::ofstream(script) << "set -u\n"
                           "log=\"$2/probe.log\"\n"
                           "\"$1\" \"$2\" > \"$log\" 2>&1 &\n"
                           "pid=$!\n"
                           "for i in $(seq 1 400); do grep -q '^close=' \"$log\" && break; sleep 0.1; done\n"
                           "xy=$(sed -n 's/^close=//p' \"$log\")\n"
                           "win=$(xdotool search --sync --onlyvisible --name 'Gearmend ad' | head -n 1)\n"
                           "xdotool mousemove --window \"$win\" $xy click 1\n"
                           "wait $pid; rc=$?\n"
                           "cat \"$log\"\n"
                           "exit $rc\n";
  std::string probe = std::string(GM_BIN_DIR) + "/gm_ad_probe";
  auto r =
      gm::testing::RunShell("env -u WAYLAND_DISPLAY timeout 90 xvfb-run -a -s '-screen 0 600x1000x24' sh " +
                            script.string() + " " + probe + " " + out.string());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("outcome=opened,rewarded,closed"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("countdown="), std::string::npos) << r.output;

  auto countdown = Texture2D::FromPNGFile((out / "countdown.png").string());
  auto close = Texture2D::FromPNGFile((out / "close.png").string());
  auto after = Texture2D::FromPNGFile((out / "after.png").string());
  ASSERT_TRUE(countdown && close && after);
  ASSERT_EQ(countdown->width(), 540);
  // Full screen: the ad's dark backdrop in the corners, its blue creative in the middle.
  EXPECT_TRUE(Near(countdown->GetPixel32(5, 5), 13, 15, 23));
  EXPECT_TRUE(Near(countdown->GetPixel32(270, 480), 41, 107, 199));
  // The close button (light grey) only once the countdown is over, in the upper right corner.
  EXPECT_FALSE(Near(countdown->GetPixel32(540 - 60, 960 - 60), 230, 230, 230));
  EXPECT_TRUE(Near(close->GetPixel32(540 - 60, 960 - 60), 230, 230, 230));
  // Closed: the game's picture (the grey background) again.
  EXPECT_TRUE(Near(after->GetPixel32(270, 480), 77, 77, 77));
}

}  // namespace
}  // namespace gm
