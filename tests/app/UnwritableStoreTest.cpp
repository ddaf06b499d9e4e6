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

}  // namespace
