#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/json/Json.h"
#include "platform/render/Texture2D.h"
#include "support/GearmendRun.h"

namespace {

namespace fs = std::filesystem;

using Result = gm::testing::GearmendResult;
using gm::testing::RunGearmend;

gm::Json ReadJson(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return gm::Json::parse(s.str(), nullptr, false);
}

// Rust is a dark, strongly saturated orange-brown; the polished body is primer grey (little saturation, mid
// brightness); the paint is neither (the first colour is a strong blue).
int Max(const gm::Color32& c) {
  return std::max({c.r, c.g, c.b});
}
int Min(const gm::Color32& c) {
  return std::min({c.r, c.g, c.b});
}
// The catalogue's rust tints keep green at most 0.7 of red; a gold rim (green about 0.8 of red) is not rust.
bool Rusty(const gm::Color32& c) {
  return Max(c) > 25 && c.r == Max(c) && Max(c) - Min(c) > 0.5 * Max(c) && c.g < 0.75 * c.r;
}
bool Primer(const gm::Color32& c) {
  return Max(c) > 80 && Max(c) < 215 && Max(c) - Min(c) < 0.25 * Max(c);
}
bool Paint(const gm::Color32& c) {
  return !Rusty(c) && !Primer(c);
}
// The hue of the car's paint (the report's "paint", red, green, blue 0..1) whatever the light on it: each
// channel against the brightest. A red paint is reddish too, but not brown as rust is.
bool LikePaint(const gm::Color32& c, const gm::Json& paint) {
  if (!paint.is_array() || paint.size() != 3 || Max(c) == 0) return false;
  double top = std::max({paint[0].get<double>(), paint[1].get<double>(), paint[2].get<double>()});
  if (top <= 0) return false;
  const int channel[3] = {c.r, c.g, c.b};
  for (int i = 0; i < 3; ++i)
    if (std::abs(channel[i] / double(Max(c)) - paint[i].get<double>() / top) > 0.2) return false;
  return true;
}

class AutoplayScenario : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return files_.Path(name); }
  gm::testing::GearmendRunDir files_{"gm-scenario"};
  const fs::path& dir = files_.Dir();
};

// The finished car's picture: 256x256, the car (opaque pixels on a clear background) painted in its paint,
// with hardly any rust or bare primer left.
void ExpectFinishedPicture(const gm::Json& finished) {
  const std::string file = finished["picture"].get<std::string>();
  const gm::Json& paint = finished["paint"];
  SCOPED_TRACE(file);
  auto t = gm::Texture2D::FromPNGFile(file);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 256);
  EXPECT_EQ(t->height(), 256);
  int opaque = 0, rusty = 0, painted = 0;
  for (int y = 0; y < t->height(); ++y)
    for (int x = 0; x < t->width(); ++x) {
      gm::Color32 c = t->GetPixel32(x, y);
      if (c.a == 0) continue;
      ++opaque;
      bool likePaint = LikePaint(c, paint);
      rusty += Rusty(c) && !likePaint;
      painted += Paint(c) || likePaint;
    }
  EXPECT_GT(opaque, 256 * 256 / 10);
  EXPECT_LT(rusty, opaque / 100) << opaque;
  EXPECT_GT(painted, opaque / 2) << opaque;
}

// The first car, worked by the bot through the touch surface from rust to paint, as the player would, and
// sold: its picture shows it painted.
TEST_F(AutoplayScenario, BotPolishesPaintsAndSellsTheFirstCar) {
  Result run = RunGearmend("--headless --autoplay 1 --seed 7 --report " + Path("r.json") + " --data-dir " +
                           Path("data"));
  ASSERT_EQ(run.code, 0) << run.output;
  EXPECT_NE(run.output.find("car 0 (runabout) polished and painted"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("autoplay: sold 1 cars"), std::string::npos) << run.output;

  gm::Json report = ReadJson(dir / "r.json");
  ASSERT_TRUE(report.is_object());
  ASSERT_TRUE(report["cars"].is_array()) << report.dump(2);
  ASSERT_EQ(report["cars"].size(), 1u) << report.dump(2);
  const gm::Json& car = report["cars"][0];
  EXPECT_EQ(car["object_id"], 0);
  EXPECT_EQ(car["in_garage"], false);
  EXPECT_EQ(car["sold"], true);
  EXPECT_EQ(car["phases_completed"], gm::Json::parse("[0, 1]")) << car.dump(2);
  EXPECT_GT(car["precision"].get<double>(), 0.9) << car.dump(2);
  EXPECT_EQ(report["state"]["object_id"], -1);
  EXPECT_EQ(report["state"]["game_count"], 1);
  // Every stage was left at or above the lowest stage threshold; a stage the car skips (the roof when it
  // is not painted) is not measured.
  for (const gm::Json& phase : car["phases"]) {
    SCOPED_TRACE(phase.dump());
    EXPECT_EQ(phase["completed"], true);
    EXPECT_GE(phase["precision"].get<double>(), 0.85);
    int measured = 0;
    for (const gm::Json& stage : phase["stages"])
      if (!stage.is_null()) {
        EXPECT_GE(stage.get<double>(), 0.75);
        ++measured;
      }
    EXPECT_GE(measured, 4);
  }
  ASSERT_TRUE(car["finished"].is_object()) << car.dump(2);
  EXPECT_EQ(car["finished"]["picture"], (dir / "data" / "runabout.png").string());
  ExpectFinishedPicture(car["finished"]);
}

// The same seed plays the same game (the pictures lie in each run's own folder).
TEST_F(AutoplayScenario, SameSeedPlaysTheSameGame) {
  // The privacy dialog's answer comes from the natives' thread at a moment of real time: with it stored
  // beforehand, nothing but the seed decides the game.
  ASSERT_EQ(gm::testing::SeedConsent(Path("one")).code, 0);
  ASSERT_EQ(gm::testing::SeedConsent(Path("two")).code, 0);
  Result one = RunGearmend("--headless --autoplay 1 --seed 3 --report " + Path("one.json") + " --data-dir " +
                           Path("one"));
  ASSERT_EQ(one.code, 0) << one.output;
  Result two = RunGearmend("--headless --autoplay 1 --seed 3 --report " + Path("two.json") + " --data-dir " +
                           Path("two"));
  ASSERT_EQ(two.code, 0) << two.output;
  gm::Json a = ReadJson(dir / "one.json"), b = ReadJson(dir / "two.json");
  ASSERT_TRUE(a.is_object() && b.is_object());
  EXPECT_EQ(a["frames"], b["frames"]);
  ASSERT_TRUE(a["cars"][0]["finished"].is_object()) << a.dump(2);
  a["cars"][0]["finished"].erase("picture");
  b["cars"][0]["finished"].erase("picture");
  EXPECT_EQ(a["cars"], b["cars"]);
  EXPECT_EQ(a["state"], b["state"]);
  EXPECT_EQ(a["cars"][0]["phases_completed"], gm::Json::parse("[0, 1]"));
}

// What the finished cars of a run paid, less what their rims and colours cost, and what buying the next
// ones and the upgrades cost (each car after the first of the run was bought at its catalogue value, the
// first only when the garage stood empty).
int Earned(const gm::Json& cars, bool firstBought, const std::string& output) {
  int coins = 0;
  // Upgrades the bot bought through their buttons, at the price the button showed.
  const std::string mark = "upgrade bought: ";
  for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1)) {
    size_t line = output.find('\n', at);
    std::string text = output.substr(at, line - at);
    size_t price = text.find(" for ");
    EXPECT_NE(price, std::string::npos) << text;
    if (price != std::string::npos) coins -= std::stoi(text.substr(price + 5));
  }
  for (size_t i = 0; i < cars.size(); ++i) {
    const gm::Json& f = cars[i]["finished"];
    EXPECT_TRUE(f.is_object()) << cars[i].dump(2);
    if (!f.is_object()) continue;
    EXPECT_EQ(cars[i]["sold"], true);
    EXPECT_EQ(f["paid"], f["offers"][f["accepted_offer"].get<size_t>()]);
    coins += f["paid"].get<int>() - f["spent"].get<int>();  // the sale, less the rim and colours bought
    if (i > 0 || firstBought) coins -= f["value"].get<int>();
  }
  return coins;
}

// Three cars sold from a fresh start, the tools unlocking on the way (the dynamometer after the second
// sale); a second run on the same folder goes on from there: it buys its first car with the stored coins
// and, the drill now unlocked, changes all four wheels.
TEST_F(AutoplayScenario, SellsThreeCarsAndASecondRunGoesOnFromTheStoredProgress) {
  Result first = RunGearmend("--headless --autoplay 3 --seed 1 --report " + Path("r1.json") + " --data-dir " +
                             Path("D"));
  ASSERT_EQ(first.code, 0) << first.output;
  EXPECT_NE(first.output.find("autoplay: sold 3 cars"), std::string::npos) << first.output;
  gm::Json r1 = ReadJson(dir / "r1.json");
  ASSERT_TRUE(r1.is_object());
  const gm::Json& cars1 = r1["cars"];
  ASSERT_EQ(cars1.size(), 3u) << r1.dump(2);
  EXPECT_EQ(r1["state"]["game_count"], 3);
  EXPECT_EQ(r1["state"]["coins"], Earned(cars1, false, first.output) + r1["daily"]["coins_paid"].get<int>())
      << r1.dump(2);
  EXPECT_EQ(r1["state"]["object_id"], -1);
  for (const gm::Json& car : cars1) {
    SCOPED_TRACE(car.dump());
    EXPECT_EQ(car["finished"]["id"], car["object_id"]);
    EXPECT_EQ(car["finished"]["wheels_changed"], false);  // the drill comes with the fourth sale
    // Every car three stars, 98 % as the game shows it (rounded up) and 0.98 as measured: the bot looks
    // each phase over and works what it left before confirming.
    EXPECT_GE(std::ceil(car["finished"]["precision"].get<double>() * 100), 98);
    EXPECT_GE(car["precision"].get<double>(), 0.98);
    EXPECT_EQ(car["finished"]["stars"], 3);
    EXPECT_GT(car["finished"]["experience"].get<int>(), 0);
    ExpectFinishedPicture(car["finished"]);
  }
  // The third car ran on the dynamometer (unlocked by the second sale), the first two did not.
  EXPECT_EQ(cars1[0]["finished"]["measured_power"], 0);
  // The finger kept the revs at the best power: the run measured the car's full power, as the catalogue
  // gives it, within a few horsepower.
  gm::Json catalogue = ReadJson(fs::path(GM_ASSETS_DIR) / "Game" / "catalogue.json");
  ASSERT_TRUE(catalogue.is_object());
  int power = -1;
  for (const gm::Json& o : catalogue["objects"])
    if (o["name"] == cars1[2]["name"]) power = o["car"]["power"].get<int>();
  ASSERT_GT(power, 0) << cars1[2].dump(2);
  EXPECT_GE(cars1[2]["finished"]["measured_power"].get<int>(), power * 97 / 100) << cars1[2].dump(2);

  Result second = RunGearmend("--headless --autoplay 2 --seed 1 --report " + Path("r2.json") +
                              " --data-dir " + Path("D"));
  ASSERT_EQ(second.code, 0) << second.output;
  gm::Json r2 = ReadJson(dir / "r2.json");
  ASSERT_TRUE(r2.is_object());
  const gm::Json& cars2 = r2["cars"];
  ASSERT_EQ(cars2.size(), 2u) << r2.dump(2);
  EXPECT_EQ(r2["state"]["game_count"], 5);
  // Sales, upgrades, and the daily quests the bot claimed.
  EXPECT_EQ(r2["state"]["coins"], r1["state"]["coins"].get<int>() + Earned(cars2, true, second.output) +
                                      r2["daily"]["coins_paid"].get<int>())
      << r2.dump(2);
  // The stored coins buy more than the first car.
  EXPECT_GT(cars2[0]["object_id"].get<int>(), 0);
  for (const gm::Json& car : cars2) {
    EXPECT_GE(std::ceil(car["finished"]["precision"].get<double>() * 100), 98) << car.dump(2);
    EXPECT_GE(car["precision"].get<double>(), 0.98) << car.dump(2);
    EXPECT_EQ(car["finished"]["stars"], 3);
  }
  // The fourth sale unlocked the drill; the fifth car had its four wheels changed.
  EXPECT_EQ(cars2[0]["finished"]["wheels_changed"], false);
  EXPECT_EQ(cars2[1]["finished"]["wheels_changed"], true) << cars2[1].dump(2);
  EXPECT_EQ(r2["state"]["tool_count"], 4);
  ExpectFinishedPicture(cars2[1]["finished"]);
}

// What a long run holds must not grow with the cars it plays: from the second car on, the heap and the GPU
// hold what they held after it, within a megabyte. The GPU copies of every sold car's meshes and images go
// although nothing is drawn headless; the heap loses the sold car, its generated shapes and what the
// driver was given to draw it. What the heap may add is only what the player earned and the shop shows:
// the picture of each car model finished for the first time. The software driver keeps its GPU copies in
// the process heap, so the heap is compared without them (a garage is on the GPU once drawn).
// GM_SCENARIO_CARS plays longer runs by hand (5 by default, which CI runs twice).
TEST_F(AutoplayScenario, MemoryAndGpuHoldingsStayFlatFromCarToCar) {
  size_t cars = 5;
  if (const char* n = std::getenv("GM_SCENARIO_CARS"))
    cars = std::max<size_t>(3, std::strtoul(n, nullptr, 10));
  ASSERT_EQ(gm::testing::SeedConsent(Path("data")).code, 0);
  Result run = RunGearmend("--headless --autoplay " + std::to_string(cars) + " --seed 1 --data-dir " +
                           Path("data") + " --report " + Path("r.json"));
  ASSERT_EQ(run.code, 0) << run.output;
  gm::Json report = ReadJson(dir / "r.json");
  ASSERT_TRUE(report.is_object() && report["cars"].size() == cars) << run.output;
  // The rims shop (a preview of every rim browsed) is among what the flat part plays.
  bool wheels = false;
  for (size_t i = 2; i < cars; ++i)
    wheels = wheels || report["cars"][i]["finished"]["wheels_changed"] == true;
  ASSERT_TRUE(wheels) << report["cars"].dump(2);
  struct Held {
    double heap, gpu, objects;
  };
  std::vector<Held> after;
  std::vector<std::string> models;
  std::istringstream lines(run.output);
  for (std::string line; std::getline(lines, line);) {
    Held h{};
    int car = 0;
    char name[64] = {};
    if (std::sscanf(line.c_str(), "memory after car %d: heap %lf bytes, GPU %lf bytes in %lf objects", &car,
                    &h.heap, &h.gpu, &h.objects) == 4)
      after.push_back(h);
    else if (line.find(") sold for ") != std::string::npos &&
             std::sscanf(line.c_str(), "car %d (%63[a-z])", &car, name) == 2)
      models.push_back(name);
  }
  ASSERT_EQ(after.size(), cars) << run.output;
  ASSERT_EQ(models.size(), cars) << run.output;
  constexpr double kMegabyte = 1 << 20;
  double pictures = 0;  // of the models first finished after the second car
  for (size_t i = 2; i < cars; ++i) {
    SCOPED_TRACE("car " + std::to_string(i + 1) + " (" + models[i] + ")");
    if (std::find(models.begin(), models.begin() + static_cast<long>(i), models[i]) ==
        models.begin() + static_cast<long>(i)) {
      auto picture = gm::Texture2D::FromPNGFile(Path("data/" + models[i] + ".png"));
      ASSERT_TRUE(picture);
      pictures += 4.0 * picture->width() * picture->height();
    }
    EXPECT_GT(after[i].objects, 0);
    EXPECT_LE(after[i].gpu - after[1].gpu, kMegabyte);
    EXPECT_LE((after[i].heap - after[i].gpu) - (after[1].heap - after[1].gpu), kMegabyte + pictures)
        << run.output;
  }
  // Nothing is left of the sold cars; a sample may hold less (a garage loaded by a level-up is not on the
  // GPU until drawn).
  EXPECT_LE(after.back().objects, after[1].objects);
}

}  // namespace
