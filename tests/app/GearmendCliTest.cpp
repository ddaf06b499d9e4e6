#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/json/Json.h"
#include "support/GearmendProcess.h"

namespace {

namespace fs = std::filesystem;

using Result = gm::testing::GearmendResult;
using gm::testing::RunGearmend;

class GearmendCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gearmend-cli-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }
  gm::Json ReadJson(const std::string& name) const {
    std::ifstream in(dir / name);
    std::stringstream s;
    s << in.rdbuf();
    return gm::Json::parse(s.str());
  }
  fs::path dir;
};

TEST_F(GearmendCli, HeadlessRunReportsFramesAndSimulatedSeconds) {
  auto r = RunGearmend("--headless --frames 120 --report " + Path("r.json") + " --data-dir " + Path("data"));
  ASSERT_EQ(r.code, 0) << r.output;
  gm::Json report = ReadJson("r.json");
  EXPECT_EQ(report["frames"], 120);
  EXPECT_DOUBLE_EQ(report["seconds"].get<double>(), 2.0);
  EXPECT_TRUE(report["prefs"].is_object());
}

TEST_F(GearmendCli, HeadlessScreenshotIsAFullSizePng) {
  auto r =
      RunGearmend("--headless --frames 30 --screenshot " + Path("shot.png") + " --data-dir " + Path("data"));
  ASSERT_EQ(r.code, 0) << r.output;
  std::ifstream in(dir / "shot.png", std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  ASSERT_EQ(in.gcount(), 24);
  const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature, signature + 8, head));
  auto be32 = [&](int at) {
    return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  EXPECT_EQ(be32(16), 1080);  // the IHDR width and height
  EXPECT_EQ(be32(20), 1920);
}

TEST_F(GearmendCli, BadInputExitsTwoNamingTheCauseAndWritesNothing) {
  Write("bad.json", "[{\"frames\": 1}, {\"jump\": 3}]");
  Write("broken.json", "[{\"frames\": ");
  struct Case {
    std::string args;
    std::string mentions;
  } cases[] = {
      {"--no-such-flag", "--no-such-flag"},
      {"--fps zero", "--fps"},
      {"--size 10by20", "--size"},
      {"--frames", "--frames"},
      {"--script " + Path("missing.json"), "missing.json"},
      {"--script " + Path("broken.json"), "not valid JSON"},
      {"--script " + Path("bad.json"), "step 2"},
  };
  for (const auto& c : cases) {
    auto r = RunGearmend("--headless --data-dir " + Path("never") + " " + c.args);
    EXPECT_EQ(r.code, 2) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.args << "\n" << r.output;
    EXPECT_FALSE(fs::exists(dir / "never")) << c.args;
  }
}

TEST_F(GearmendCli, ScriptStepsDriveFramesAndWaits) {
  Write("ok.json", R"([{"frames": 10}, {"seconds": 0.5}, {"down": [100, 200]}, {"frames": 1},
                      {"move": [120, 220]}, {"up": true}, {"wait": {"frame": 60}, "timeout": 1}])");
  auto r = RunGearmend("--headless --frames 0 --script " + Path("ok.json") + " --report " + Path("r.json") +
                       " --data-dir " + Path("data"));
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(ReadJson("r.json")["frames"], 60);  // 10 + 30 + 1, then the wait steps to frame 60

  Write("wait.json", R"([{"wait": {"object": "NoSuchThing"}, "timeout": 0.5}])");
  r = RunGearmend("--headless --script " + Path("wait.json") + " --report " + Path("w.json") +
                  " --data-dir " + Path("data"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("timed out"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("NoSuchThing"), std::string::npos) << r.output;
  // The report still tells where the run stopped.
  EXPECT_EQ(ReadJson("w.json")["frames"], 30);
}

}  // namespace
