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

namespace {

namespace fs = std::filesystem;

struct Result {
  int code;
  std::string output;
};

Result RunGearmend(const std::string& args) {
  std::string cmd = std::string(GM_BIN_DIR) + "/gearmend " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p)) out += buf;
  int status = p ? pclose(p) : -1;
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

gm::Json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return gm::Json::parse(s.str(), nullptr, false);
}

// Rust is a dark, strongly saturated orange-brown; the first colour's paint (and the polished body) is a
// light colour of little saturation, warmed a little by the garage light.
int Max(const gm::Color32& c) {
  return std::max({c.r, c.g, c.b});
}
int Min(const gm::Color32& c) {
  return std::min({c.r, c.g, c.b});
}
bool Rusty(const gm::Color32& c) {
  return Max(c) > 25 && c.r == Max(c) && Max(c) - Min(c) > 0.5 * Max(c);
}
bool LightPaint(const gm::Color32& c) {
  return Max(c) > 80 && Max(c) - Min(c) < 0.4 * Max(c);
}

class AutoplayScenario : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gm-scenario-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir);
  }
  std::string Path(const std::string& name) const { return (dir / name).string(); }
  fs::path dir;
};

// The first car, worked by the bot through the touch surface from rust to paint, as the player would.
TEST_F(AutoplayScenario, BotPolishesAndPaintsTheFirstCar) {
  // The car as it stands before any work, from the same viewpoint the bot ends on (stage 0).
  Result before = RunGearmend("--headless --frames 30 --screenshot " + Path("before.png") + " --data-dir " +
                              Path("fresh"));
  ASSERT_EQ(before.code, 0) << before.output;

  Result run = RunGearmend("--headless --autoplay 1 --seed 7 --report " + Path("r.json") + " --screenshot " +
                           Path("after.png") + " --data-dir " + Path("data"));
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("polished and painted"), std::string::npos) << run.output;

  gm::Json report = ReadJson(dir / "r.json");
  ASSERT_TRUE(report.is_object());
  ASSERT_TRUE(report["cars"].is_array()) << report.dump(2);
  ASSERT_EQ(report["cars"].size(), 1u) << report.dump(2);
  const gm::Json& car = report["cars"][0];
  EXPECT_EQ(car["object_id"], 0);
  EXPECT_EQ(car["in_garage"], true);
  EXPECT_EQ(car["phases_completed"], gm::Json::parse("[0, 1]")) << car.dump(2);
  EXPECT_GT(car["precision"].get<double>(), 0.75) << car.dump(2);
  EXPECT_EQ(report["state"]["phase"], 1);
  EXPECT_EQ(report["state"]["object_id"], 0);
  // Every stage was left at or above the lowest stage threshold; a stage the car skips (the roof when it
  // is not painted) is not measured.
  for (const gm::Json& phase : car["phases"]) {
    SCOPED_TRACE(phase.dump());
    EXPECT_EQ(phase["completed"], true);
    EXPECT_GE(phase["precision"].get<double>(), 0.75);
    int measured = 0;
    for (const gm::Json& stage : phase["stages"])
      if (!stage.is_null()) {
        EXPECT_GE(stage.get<double>(), 0.75);
        ++measured;
      }
    EXPECT_GE(measured, 4);
  }

  // Where the picture changed from rust, it now shows the light paint. The tools rest in the lower right of
  // the view (the polisher before, the airbrush after), so that corner is left out.
  auto a = gm::Texture2D::FromPNGFile(Path("before.png"));
  auto b = gm::Texture2D::FromPNGFile(Path("after.png"));
  ASSERT_TRUE(a && b);
  ASSERT_EQ(a->width(), b->width());
  ASSERT_EQ(a->height(), b->height());
  int rust = 0, stillRusty = 0, painted = 0;
  for (int y = 0; y < a->height(); ++y)
    for (int x = 0; x < a->width(); ++x) {
      if (x > a->width() / 2 && y < a->height() * 35 / 100) continue;  // rows are bottom-up
      gm::Color32 p = a->GetPixel32(x, y), q = b->GetPixel32(x, y);
      // The garage's brown walls and floor look rusty too, but stay as they are.
      if (!Rusty(p) || std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 60) continue;
      ++rust;
      stillRusty += Rusty(q);
      painted += LightPaint(q);
    }
  // The rusty body covers a good part of the first picture.
  EXPECT_GT(rust, a->width() * a->height() / 20);
  EXPECT_LT(stillRusty, rust / 20) << rust;
  EXPECT_GT(painted, rust * 85 / 100) << rust;
}

// The same seed plays the same game; asked for more cars than this version can sell, the bot plays the
// first one and then gives up with a message and exit code 1, writing the report all the same.
TEST_F(AutoplayScenario, SameSeedPlaysTheSameGameAndMoreCarsThanItCanSellIsAFailure) {
  Result one = RunGearmend("--headless --autoplay 1 --seed 3 --report " + Path("one.json") + " --data-dir " +
                           Path("one"));
  ASSERT_EQ(one.code, 0) << one.output;
  Result two = RunGearmend("--headless --autoplay 2 --seed 3 --report " + Path("two.json") + " --data-dir " +
                           Path("two"));
  EXPECT_EQ(two.code, 1) << two.output;
  EXPECT_NE(two.output.find("gearmend: autoplay: car 0 (runabout) polished and painted; playing 2 cars"),
            std::string::npos)
      << two.output;
  gm::Json a = ReadJson(dir / "one.json"), b = ReadJson(dir / "two.json");
  ASSERT_TRUE(a.is_object() && b.is_object());
  EXPECT_EQ(a["frames"], b["frames"]);
  EXPECT_EQ(a["cars"], b["cars"]);
  EXPECT_EQ(a["cars"][0]["phases_completed"], gm::Json::parse("[0, 1]"));
}

}  // namespace
