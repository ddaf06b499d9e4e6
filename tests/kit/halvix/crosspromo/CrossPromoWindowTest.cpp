#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/render/Texture2D.h"
#include "support/GearmendProcess.h"
#include "support/TestClip.h"
#include "support/TestOutput.h"

namespace {

namespace fs = std::filesystem;

bool Have(const char* tool) {
  return gm::testing::RunShell(std::string("command -v ") + tool + " >/dev/null").code == 0;
}
bool Near(const gm::Color32& c, int r, int g, int b) {
  return std::abs(c.r - r) < 14 && std::abs(c.g - g) < 14 && std::abs(c.b - b) < 14;
}
// The picture of the square, from its centre in window pixels from the top left.
std::vector<gm::Color32> SquareArea(const gm::Texture2D& img) {
  std::vector<gm::Color32> out;
  const int cx = 95, cy = 960 - 260;  // 190, 520 in the 1080 x 1920 reference, from the top left
  for (int dy = -50; dy <= 50; dy += 5)
    for (int dx = -50; dx <= 50; dx += 5) out.push_back(img.GetPixel32(cx + dx, cy + dy));
  return out;
}

// In a real window under a virtual display: the video square plays a clip (written here with the media
// libraries) into its texture, so two pictures a moment apart differ there; then the kit's interstitial is
// drawn by the web-view plugin over the game (backdrop, the creative, the promoted game's name, a close
// control), and a real mouse click on the close control closes it: shown, one impression, hidden.
TEST(CrossPromoWindowTest, TheVideoSquarePlaysAndAnInterstitialIsDrawnOverTheGameAndClosedByAClick) {
  if (!Have("xvfb-run") || !Have("Xvfb") || !Have("xdotool"))
    GTEST_SKIP() << "needs xvfb-run, Xvfb and xdotool (setup.sh installs them)";
  fs::path out = gm::testing::TestOutputDir("crosspromo_window");
  for (const char* f : {"square1.png", "square2.png", "interstitial.png", "after.png"}) fs::remove(out / f);
  // A clip whose every frame has another colour, a creative picture, and the host page with the game's name.
  ASSERT_TRUE(gm::testing::WriteTestClip((out / "clip.mp4").string(), 30, 15, 64, 64, [](int i) {
    return gm::testing::Yuv{40 + i * 6, 60 + i * 5, 200 - i * 4};
  }));
  gm::Texture2D creative(16, 16);
  creative.Fill(gm::Color(0.95f, 0.55f, 0.10f, 1));
  ASSERT_TRUE(creative.SaveToPNG((out / "creative.png").string()));
  std::ofstream(out / "page.html") << "<html><head><title>Rally Rebuild</title></head></html>";

  fs::path script = out / "run.sh";
  std::ofstream(script)
      << "set -u\n"
         "log=\"$2/probe.log\"\n"
         "\"$1\" \"$2\" \"$2/page.html\" \"$2/creative.png\" \"$2/clip.mp4\" > \"$log\" 2>&1 &\n"
         "pid=$!\n"
         "for i in $(seq 1 400); do grep -q '^close=' \"$log\" && break; sleep 0.1; done\n"
         "xy=$(sed -n 's/^close=//p' \"$log\")\n"
         "win=$(xdotool search --sync --onlyvisible --name 'Gearmend cross-promotion' | head -n 1)\n"
         "xdotool mousemove --window \"$win\" $xy click 1\n"
         "wait $pid; rc=$?\n"
         "cat \"$log\"\n"
         "exit $rc\n";
  std::string probe = std::string(GM_BIN_DIR) + "/gm_crosspromo_probe";
  auto r =
      gm::testing::RunShell("env -u WAYLAND_DISPLAY timeout 90 xvfb-run -a -s '-screen 0 600x1000x24' sh " +
                            script.string() + " " + probe + " " + out.string());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("square_impressions="), std::string::npos) << r.output;

  auto square1 = gm::Texture2D::FromPNGFile((out / "square1.png").string());
  auto square2 = gm::Texture2D::FromPNGFile((out / "square2.png").string());
  auto page = gm::Texture2D::FromPNGFile((out / "interstitial.png").string());
  auto after = gm::Texture2D::FromPNGFile((out / "after.png").string());
  ASSERT_TRUE(square1 && square2 && page && after);
  ASSERT_EQ(square1->width(), 540);
  // The square plays: its picture is not the background, and it changed between the two pictures.
  EXPECT_FALSE(Near(square1->GetPixel32(95, 700), 77, 77, 77));
  EXPECT_NE(SquareArea(*square1), SquareArea(*square2));
  // Away from the square, the game's picture stays the same.
  EXPECT_EQ(square1->GetPixel32(400, 200), square2->GetPixel32(400, 200));
  // The page over the game: the dark backdrop in a corner, the orange creative in the middle, the light
  // close control in the upper right corner.
  EXPECT_TRUE(Near(page->GetPixel32(5, 5), 12, 14, 21)) << int(page->GetPixel32(5, 5).r);
  EXPECT_TRUE(Near(page->GetPixel32(270, 480), 242, 140, 26));
  EXPECT_TRUE(Near(page->GetPixel32(462, 960 - 24), 230, 230, 230));
  // Closed: the game's picture again.
  EXPECT_TRUE(Near(after->GetPixel32(400, 200), 77, 77, 77));
}

}  // namespace
