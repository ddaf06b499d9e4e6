// The tester overlay in the real window under a virtual display: switched on by the remote values, opened
// by the corner stroke of an automation script, its buttons drawn over the game (pictures in
// test-output/tester_overlay), closed by the stroke again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/json/Json.h"
#include "platform/render/Texture2D.h"
#include "support/GearmendProcess.h"
#include "support/TestOutput.h"

namespace {

namespace fs = std::filesystem;
const auto Shell = gm::testing::RunShell;

bool Have(const char* tool) {
  return Shell(std::string("command -v ") + tool + " >/dev/null").code == 0;
}

// The button's fill of the immediate-mode style: clearly blue.
bool ButtonBlue(const gm::Color32& c) {
  return c.b > 120 && c.b > c.r + 50;
}

// Blue pixels in a box given from the top left.
int BlueIn(const gm::Texture2D& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += ButtonBlue(img.GetPixel32(x, img.height() - 1 - y));
  return n;
}

TEST(TesterOverlayWindowTest, TheCornerStrokeOpensThePanelOverTheGame) {
  if (!Have("xvfb-run") || !Have("Xvfb")) GTEST_SKIP() << "needs xvfb-run and Xvfb (setup.sh installs them)";
  const fs::path out = gm::testing::TestOutputDir("tester_overlay");
  const fs::path data = out / "data";
  fs::remove_all(data);
  fs::remove(out / "open.png");
  fs::remove(out / "closed.png");
  ASSERT_EQ(gm::testing::SeedConsent(data.string()).code, 0);
  std::ofstream(out / "remote.json") << R"({"TESTER_GUI_ON": "TRUE"})";
  std::ofstream(out / "settings.json")
      << R"({"remote_config": {"file": ")" << (out / "remote.json").string() << R"(", "latency_s": 0.2}})";
  // The stroke through the default sequence (top left, top right, bottom left, bottom right, top left),
  // positions from the bottom left of the 540x960 window; each point holds for a few frames.
  std::string stroke = R"({"down": [270, 480]}, {"frames": 3})";
  for (const char* p : {"[10, 950]", "[530, 950]", "[10, 10]", "[530, 10]", "[10, 950]"})
    stroke += std::string(R"(, {"move": )") + p + R"(}, {"frames": 3})";
  stroke += R"(, {"up": true}, {"frames": 3})";
  std::ofstream(out / "script.json")
      << R"([{"wait": {"object": "TesterGUI"}, "timeout": 60}, {"seconds": 1}, )" << stroke
      << R"(, {"frames": 5}, {"screenshot": "open.png"}, )" << stroke
      << R"(, {"frames": 5}, {"screenshot": "closed.png"}])";
  auto r = Shell("env -u WAYLAND_DISPLAY timeout 150 xvfb-run -a -s '-screen 0 600x1000x24' " +
                 std::string(GM_BIN_DIR) + "/gearmend --size 540x960 --frames 1 --data-dir " + data.string() +
                 " --settings " + (out / "settings.json").string() + " --script " +
                 (out / "script.json").string() + " --report " + (out / "report.json").string());
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(out / "report.json");
  std::stringstream text;
  text << in.rdbuf();
  gm::Json report = gm::Json::parse(text.str(), nullptr, false);
  ASSERT_TRUE(report["tester_overlay"].is_object()) << report.dump(2);
  EXPECT_EQ(report["tester_overlay"]["open"], false);  // closed by the second stroke

  auto open = gm::Texture2D::FromPNGFile((out / "open.png").string());
  auto closed = gm::Texture2D::FromPNGFile((out / "closed.png").string());
  ASSERT_TRUE(open && closed);
  ASSERT_EQ(open->width(), 540);
  ASSERT_EQ(open->height(), 960);
  // "Show Video" fills the top-left 108x96 box, "IronSource integration test" the one two rows down; the
  // gap at (0.6 W, 0.1 H) has no button.
  const int w = 108, h = 96;
  EXPECT_GT(BlueIn(*open, 4, 4, w - 4, h - 4), (w - 8) * (h - 8) / 2);
  EXPECT_GT(BlueIn(*open, 4, 2 * h + 4, w - 4, 3 * h - 4), (w - 8) * (h - 8) / 2);
  EXPECT_LT(BlueIn(*open, 3 * w + 4, h + 4, 4 * w - 4, 2 * h - 4), (w - 8) * (h - 8) / 10);
  EXPECT_LT(BlueIn(*closed, 4, 4, w - 4, h - 4), (w - 8) * (h - 8) / 10);
}

}  // namespace
