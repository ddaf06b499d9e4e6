#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/render/Texture2D.h"

namespace gm {
namespace {

namespace fs = std::filesystem;

std::string RunCommand(const std::string& cmd, int& status) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  std::array<char, 256> buf;
  while (fgets(buf.data(), buf.size(), p)) out += buf.data();
  status = pclose(p);
  return out;
}

bool HaveXvfb() {
  int status = 0;
  RunCommand("command -v Xvfb >/dev/null 2>&1 && command -v xvfb-run >/dev/null 2>&1", status);
  return status == 0;
}

TEST(WindowTest, WindowProgramRendersEveryFrameUnderAVirtualDisplay) {
  if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed (setup.sh installs xvfb and xauth)";
  fs::path dir = fs::temp_directory_path() / ("gm_window_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path shot = dir / "shot.png";
  std::string probe = std::string(GM_BIN_DIR) + "/gm_window_probe";
  ASSERT_TRUE(fs::exists(probe)) << probe;
  int status = 0;
  // DISPLAY is dropped first so the program only sees the virtual one.
  std::string out = RunCommand("env -u WAYLAND_DISPLAY xvfb-run -a -s '-screen 0 800x1100x24' " + probe +
                                   " 6 " + shot.string() + " 2>&1",
                               status);
  ASSERT_EQ(status, 0) << out;
  // Eight frames in the window (six, then two for the click) plus the screenshot's own rendering.
  EXPECT_NE(out.find("frames=6 screenRenders=9 size=540x960 shot=1"), std::string::npos) << out;
  // The mouse at (100, 940) from the top left is the finger at (100.5, 19.5) from the bottom left, on the
  // bar.
  EXPECT_NE(out.find("pointer=100.5,19.5 clicks=1"), std::string::npos) << out;
  auto img = Texture2D::FromPNGFile(shot.string());
  ASSERT_TRUE(img);
  ASSERT_EQ(img->width(), 540);
  ASSERT_EQ(img->height(), 960);
  // Blue background, the lit red ball in the middle, the white bar at the bottom.
  Color32 corner = img->GetPixel32(20, 900), middle = img->GetPixel32(270, 480),
          bar = img->GetPixel32(270, 40);
  EXPECT_EQ(corner, (Color32{0, 0, 255, 255}));
  EXPECT_GT(middle.r, 60);
  EXPECT_LT(middle.b, 60);
  EXPECT_EQ(bar, (Color32{255, 255, 255, 255}));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace gm
