// A preference store the game may read but not write: the run starts from what it holds, says plainly
// that progress will not be kept (log, report, a notice on the screen), exits as usual and changes nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/json/Json.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/Texture2D.h"
#include "support/GearmendProcess.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Case {
  const char* name;
  mode_t file, folder;
  bool saved;
};

class UnwritableStore : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gm-unwritable-" + std::to_string(getpid()) + "-" + GetParam().name);
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
    gm::PreferenceStore(dir / "data" / gm::PreferenceStore::kFileName).SetInt("coins", 777);
  }
  void TearDown() override {
    chmod((dir / "data").c_str(), 0755);
    fs::remove_all(dir);
  }
  fs::path dir;
};

TEST_P(UnwritableStore, TheRunReadsTheStoredProgressAndSaysItIsNotKept) {
  const Case& c = GetParam();
  const fs::path data = dir / "data", file = data / gm::PreferenceStore::kFileName;
  chmod(file.c_str(), c.file);
  chmod(data.c_str(), c.folder);
  const std::string before = ReadFile(file);
  // The script waits for the notice on the screen; root meets the file modes only without its overrides.
  std::ofstream(dir / "script.json")
      << R"([{"frames": 5}, {"wait": {"object": "ProgressNotice"}, "timeout": 0.5}])";
  const std::string asUser = geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search " : "";
  auto r = gm::testing::RunShell(asUser + GM_BIN_DIR + "/gearmend --headless --data-dir " + data.string() +
                                 " --report " + (dir / "r.json").string() +
                                 (c.saved ? " --frames 5" : " --script " + (dir / "script.json").string()));
  ASSERT_EQ(r.code, 0) << r.output;
  gm::Json report = gm::Json::parse(ReadFile(dir / "r.json"), nullptr, false);
  ASSERT_TRUE(report.is_object());
  EXPECT_EQ(report["prefs"]["coins"], 777);
  EXPECT_EQ(report["progress_saved"], c.saved);
  if (c.saved) {
    EXPECT_FALSE(report.contains("progress_not_saved_reason"));
    EXPECT_EQ(r.output.find("will not be saved"), std::string::npos) << r.output;
    return;
  }
  ASSERT_TRUE(report["progress_not_saved_reason"].is_string());
  EXPECT_NE(report["progress_not_saved_reason"].get<std::string>().find(file.string()), std::string::npos);
  EXPECT_NE(r.output.find("Progress will not be saved: "), std::string::npos) << r.output;
  chmod(data.c_str(), 0755);
  EXPECT_EQ(ReadFile(file), before);
  EXPECT_EQ(fs::directory_iterator(data)->path(), file) << "nothing is created beside the file";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnwritableStore,
                         ::testing::Values(Case{"ReadOnlyFile", 0444, 0755, false},
                                           Case{"ReadOnlyFolder", 0644, 0555, false},
                                           Case{"Writable", 0644, 0755, true}),
                         [](const auto& info) { return std::string(info.param.name); });

bool Have(const char* tool) {
  return gm::testing::RunShell(std::string("command -v ") + tool + " >/dev/null").code == 0;
}

// In the window the privacy dialog covers the whole screen at start (as the device's own dialog covers the
// game). Once it is answered the notice stands across the top of the screen, over the game's interface: a
// dark red strip with its white text where the coins and the level would be.
TEST(UnwritableStoreWindow, TheNoticeIsOnScreenOnceThePrivacyDialogIsAnswered) {
  if (!Have("xvfb-run") || !Have("Xvfb")) GTEST_SKIP() << "needs xvfb-run and Xvfb (setup.sh installs them)";
  const fs::path dir = fs::temp_directory_path() / ("gm-unwritable-window-" + std::to_string(getpid()));
  fs::remove_all(dir);
  const fs::path data = dir / "data", file = data / gm::PreferenceStore::kFileName;
  fs::create_directories(data);
  gm::PreferenceStore(file).SetInt("coins", 777);
  chmod(file.c_str(), 0444);
  chmod(data.c_str(), 0555);
  std::ofstream(dir / "script.json")
      << R"([{"wait": {"object": "PrivacyPopupAcknowledge"}, "timeout": 60}, {"click": "PrivacyPopupAcknowledge"},
             {"wait": {"object": "tapToPlay"}, "timeout": 60}, {"seconds": 0.5}, {"screenshot": "after.png"}])";
  const std::string asUser = geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search " : "";
  auto r =
      gm::testing::RunShell("env -u WAYLAND_DISPLAY timeout 150 xvfb-run -a -s '-screen 0 600x1000x24' " +
                            asUser + GM_BIN_DIR + "/gearmend --size 540x960 --frames 1 --data-dir " +
                            data.string() + " --script " + (dir / "script.json").string());
  chmod(data.c_str(), 0755);
  ASSERT_EQ(r.code, 0) << r.output;
  ASSERT_NE(r.output.find("Progress will not be saved: "), std::string::npos) << r.output;
  auto shot = gm::Texture2D::FromPNGFile((dir / "after.png").string());
  ASSERT_TRUE(shot);
  ASSERT_EQ(shot->width(), 540);
  ASSERT_EQ(shot->height(), 960);
  // The strip's 75 rows at the top (150 of the 1920 the interface is laid out for): its red over all the
  // width but for its text.
  int red = 0, text = 0, all = 0;
  for (int y = 4; y < 70; y += 2)
    for (int x = 0; x < 540; x += 3) {
      gm::Color32 c = shot->GetPixel32(x, shot->height() - 1 - y);
      ++all;
      red += c.r > 110 && c.r < 170 && c.g < 50 && c.b < 50;
      text += c.r > 200 && c.g > 200 && c.b > 200;
    }
  EXPECT_GT(red, all * 3 / 4) << red << " of " << all;
  EXPECT_GT(text, all / 50) << text << " of " << all;
  if (!HasFailure()) fs::remove_all(dir);
}

}  // namespace
