/*
 * Checks the values the game keeps between sessions and the catalogue they refer to: upgrade
 * levels, paint colours, car records, reward offers and the parsing of the catalogue itself. Most
 * tests write the shared preference store or the coin balance, act through a game object, then
 * read both back to see what was charged and saved. Tests that spend coins call StartManager()
 * first. The later tests feed altered JSON and damaged files to Config, and finally check that the
 * packed catalogue is balanced.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/core/ColorContainer.h"
#include "game/core/Config.h"
#include "game/core/Manager.h"
#include "game/core/Parameter.h"
#include "game/core/Reward.h"
#include "platform/core/Console.h"
#include "platform/files/AppFolders.h"
#include "platform/render/Texture2D.h"

namespace Gearmend::test {
namespace {

using Records = GameFixture;
using Store = gm::PreferenceStore;

TEST_F(Records, ParameterFactorsAreSummedInSinglePrecision) {
  Parameter polishing("polishing", 50), earnings("earnings", 400);
  EXPECT_EQ(polishing.GetFactor(0), 1.0f);
  EXPECT_EQ(polishing.GetFactor(-4), 1.0f);
  // One level adds 1/50 here and 1/400 for earnings, so a larger second constructor argument means
  // slower growth.
  EXPECT_EQ(polishing.GetFactor(1), 1.02f);
  EXPECT_EQ(earnings.GetFactor(1), 1.0025f);
  // Summed in float: 0x1.2f1a88p+0; the double sum rounded to float would be 0x1.2f1a86p+0.
  EXPECT_EQ(polishing.GetFactor(10), 0x1.2f1a88p+0f);
  // The expected values fit 1 + 1/50 + 1/51 + ... + 1/59, about 1.1840: each level adds a little
  // less than the one before.
  EXPECT_NEAR(polishing.GetFactor(10), 1.1840f, 1e-4f);
  // A huge level (an edited store) gives the saturated sum without running for ages.
  float huge = polishing.GetFactor(2'000'000'000);
  // Such a sum stops growing once a term is under half the spacing of floats near it. Between 8
  // and 16 that is 2^-21, reached after about two million terms, with the sum near 11.65.
  EXPECT_GT(huge, 8.0f);
  EXPECT_LT(huge, 20.0f);
}

TEST_F(Records, ParameterCostsAndUpgrades) {
  Parameter painting("painting", 50);
  // The steps grow by 100 a level, which fits 100 + 50 * level * (level + 1); level 3 gives 100 +
  // 600 = 700.
  const int costs[] = {100, 200, 400, 700, 1100};
  for (int level = 0; level < 5; ++level) {
    Store::Instance().SetInt("painting", level);
    // Built after the write, so its level comes from the store.
    Parameter fresh("painting", 50);
    EXPECT_EQ(fresh.Cost(), costs[level]) << level;
  }
  Store::Instance().SetInt("painting", 100000);
  // By the same formula level 100000 would cost about 5 * 10^11, beyond a 32-bit int, so the cost
  // must stop at the maximum instead of wrapping.
  EXPECT_EQ(Parameter("painting", 50).Cost(), INT32_MAX);
  // The upgrade checks below expect to start from level 0.
  Store::Instance().DeleteKey("painting");

  StartManager();
  std::vector<std::string> upgraded;
  Parameter::OnUpgrade.Subscribe([&](const std::string& key) { upgraded.push_back(key); });
  EXPECT_EQ(painting.Factor(), 1.0f);

  Manager::Coins().SetValue(99);
  // Starts as true so that a refused purchase has to write false.
  bool ok = true;
  painting.Upgrade(false, ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(painting.Level(), 0);
  EXPECT_EQ(Manager::Coins().Value(), 99);
  EXPECT_TRUE(upgraded.empty());

  Manager::Coins().SetValue(150);
  painting.Upgrade(false, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(Manager::Coins().Value(), 50);
  EXPECT_EQ(painting.Level(), 1);
  EXPECT_EQ(painting.Factor(), 1.02f);

  painting.Upgrade(true, ok);  // paid by a video
  EXPECT_TRUE(ok);
  // The second level costs 200, so with 50 coins this upgrade succeeds only because the true
  // argument skips the charge.
  EXPECT_EQ(Manager::Coins().Value(), 50);
  EXPECT_EQ(Store::Instance().GetInt("painting", -1), 2);
  EXPECT_EQ(painting.Factor(), painting.GetFactor(2));
  // Two entries for three attempts: the refused upgrade must not notify subscribers.
  EXPECT_EQ(upgraded, (std::vector<std::string>{"painting", "painting"}));
}

TEST_F(Records, ColourOwnershipAndPurchase) {
  StartManager();
  auto& colors = config->Colors();
  ASSERT_EQ(colors.size(), 5u);
  EXPECT_TRUE(colors[0].Owned());
  EXPECT_TRUE(colors[1].Owned());
  EXPECT_FALSE(colors[3].Owned());
  EXPECT_EQ(config->LockedColorsAmount(), 3);
  EXPECT_TRUE(Prefs().empty());  // free colours are owned without a write
  EXPECT_EQ(colors[2].Cost(), 2000);
  EXPECT_EQ(colors[3].Cost(), 10000);
  EXPECT_EQ(colors[4].Cost(), 20000);

  int bought = 0;
  ColorContainer::ColorBought.Subscribe([&] { ++bought; });
  // One coin short of the price of colour 3, the closest refusal.
  Manager::Coins().SetValue(9999);
  bool ok = true;
  colors[3].Buy(ok);
  EXPECT_FALSE(ok);
  EXPECT_FALSE(colors[3].Owned());
  EXPECT_EQ(Manager::Coins().Value(), 9999);
  EXPECT_EQ(bought, 0);

  Manager::Coins().SetValue(10000);
  colors[3].Buy(ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(colors[3].Owned());
  EXPECT_EQ(Manager::Coins().Value(), 0);
  // Ownership is stored as text under the colour's index in the catalogue.
  EXPECT_EQ(Store::Instance().GetString("color_3"), "True");
  EXPECT_EQ(bought, 1);
  EXPECT_EQ(config->LockedColorsAmount(), 2);

  // An owned colour is not sold again.
  Manager::Coins().SetValue(30000);
  // Colour 0 is free and colour 3 was just bought. The balance would cover colour 3 again, so the
  // refusal comes from ownership and not from lack of coins.
  for (int id : {0, 3}) {
    colors[id].Buy(ok);
    EXPECT_FALSE(ok) << id;
  }
  EXPECT_EQ(Manager::Coins().Value(), 30000);
  EXPECT_EQ(bought, 1);
}

TEST_F(Records, ACatalogueLoadedAgainBindsItsOwnColours) {
  std::string error;
  auto first = Config::FromJson(gm::Json::parse(TestCatalogue()), error);
  // Both catalogues stay alive. If indexes ran on across loads, the second one's colour 2 would
  // look up a different key and miss the value stored below.
  auto second = Config::FromJson(gm::Json::parse(TestCatalogue()), error);
  Store::Instance().SetString("color_2", "True");
  EXPECT_FALSE(first->Colors()[3].Owned());
  EXPECT_FALSE(second->Colors()[3].Owned());
  EXPECT_TRUE(second->Colors()[2].Owned());
}

TEST_F(Records, CarRecordsAndPaths) {
  ObjectData& car = config->objects[2];
  EXPECT_EQ(car.ObjectPath(), "Cars/charlie/car");
  EXPECT_EQ(car.ViewsPath(), "Cars/charlie/views");
  EXPECT_EQ(car.IconPath(), gm::AppFolders::Persistent() / "charlie.png");
  EXPECT_EQ(car.Record().Value(), 0.0f);
  EXPECT_TRUE(Prefs().empty());
  ObjectData copy = car;  // copies share the properties of their keys
  copy.Attempt().SetValue(2);
  car.Record().SetValue(0.5f);
  EXPECT_EQ(car.Attempt().Value(), 2);
  EXPECT_EQ(Store::Instance().GetInt("attempt_charlie", -1), 2);
  // The -1 default differs from the expected value, so a missing key cannot pass.
  EXPECT_EQ(Store::Instance().GetFloat("record_charlie", -1), 0.5f);

  // The picture of the finished car: none before the file exists, then the file's image, and a damaged
  // file gives none again.
  EXPECT_EQ(car.CompletedIcon(), nullptr);
  std::filesystem::create_directories(car.IconPath().parent_path());
  gm::Texture2D image(64, 32);
  image.Fill(gm::Color(1, 0, 0, 1));
  ASSERT_TRUE(image.SaveToPNG(car.IconPath().string()));
  EXPECT_EQ(car.CompletedIcon(), nullptr);  // read once, until told to read again
  car.UpdateIcon();
  ASSERT_NE(car.CompletedIcon(), nullptr);
  EXPECT_EQ(car.CompletedIcon()->texture()->width(), 64);
  EXPECT_EQ(car.CompletedIcon()->pivot(), gm::Vector2(0.5f, 0.5f));
  // The temporary stream closes at the end of this statement, so the bytes are on disk before
  // UpdateIcon() reads them.
  std::ofstream(car.IconPath(), std::ios::trunc) << "not a picture";
  car.UpdateIcon();
  EXPECT_EQ(car.CompletedIcon(), nullptr);

  ObjectData escaping;
  // A name that steps out of its folder gets an empty path.
  escaping.name = "../outside";
  EXPECT_TRUE(escaping.IconPath().empty());
}

TEST_F(Records, RewardPaysTheAcceptedOffer) {
  Reward reward;
  reward.offers = {100, 120, 110};
  reward.exp = 500;
  reward.multiplier = 4;
  reward.id = 1;
  EXPECT_EQ(reward.Coins(), 120);
  EXPECT_EQ(reward.CoinsMultiplied(), 480);
  EXPECT_EQ(reward.ExpMultiplied(), 2000);
  reward.id = 3;
  // Id 3 is one past the last offer and yields the first one.
  EXPECT_EQ(reward.Coins(), 100);
}

TEST_F(Records, TheCatalogueRejectsBadInputWithAReason) {
  struct Case {
    const char* edit;  // JSON merge patch applied to the test catalogue
    const char* reason;
  };
  const std::vector<Case> cases = {
      {R"({"objects": []})", "'objects' must be a non-empty list"},
      {R"({"wheelsCount": 0})", "wheelsCount"},
      {R"({"expThresholds": [1000, 900]})", "ascending"},
      {R"({"rustColors": ["brown"]})", "colours are"},
      {R"({"powerCurves": [[[1000, 0.2]]]})", "catalogue power curve 0: needs at least two"},
      {R"({"objects": [{"name": "a", "value": 1, "takings": 1}, {"name": "a", "value": 2, "takings": 2}]})",
       "used twice"},
      {R"({"objects": [{"name": "a", "value": "cheap", "takings": 1}]})",
       "catalogue car 0: 'value' must be an integer"},
      {R"({"objects": [{"name": "a", "value": 1, "takings": 1, "dailyExclusive": true}]})", "dailyCarData"},
      {R"({"colors": [{"value": "#FFFFFF", "type": "Glossy"}]})", "catalogue colour 0: paint type 'Glossy'"},
  };
  for (const Case& c : cases) {
    // Parsed afresh for each case so that edits do not add up.
    gm::Json json = gm::Json::parse(TestCatalogue());
    // A merge patch replaces a list whole, so a case that gives one car leaves just that car.
    json.merge_patch(gm::Json::parse(c.edit));
    std::string error;
    EXPECT_EQ(Config::FromJson(json, error), nullptr) << c.edit;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.edit << " -> " << error;
  }
  // The smallest wheel count is taken.
  {
    gm::Json json = gm::Json::parse(TestCatalogue());
    json.merge_patch(gm::Json::parse(R"({"wheelsCount": 1})"));
    std::string error;
    EXPECT_NE(Config::FromJson(json, error), nullptr) << error;
  }

  // A broken file gives an empty catalogue and an error line naming the file and the cause, not a crash; so
  // does a valid catalogue nested 50,000 levels deep, and a FIFO is refused unread.
  std::filesystem::create_directories(dataDir);
  std::ofstream(dataDir / "broken.json") << "{ not json";
  std::string deep = TestCatalogue();
  // Inserted before the last closing brace, so the text stays valid JSON and only its depth can be
  // the reason for refusal.
  deep.insert(deep.rfind('}'), ", \"more\": " + std::string(50000, '[') + std::string(50000, ']'));
  std::ofstream(dataDir / "deep.json") << deep;
  // Opening a FIFO for reading normally blocks until a writer appears, so a loader that tried it
  // would hang here.
  ASSERT_EQ(::mkfifo((dataDir / "fifo.json").c_str(), 0600), 0);
  for (auto [file, cause] :
       {std::pair{"broken.json", "not valid JSON"}, std::pair{"deep.json", "nested deeper"},
        std::pair{"fifo.json", "not a regular file"}}) {
    std::vector<std::string> errors;
    int listener = gm::Console::AddListener([&](gm::LogLevel level, const std::string& line) {
      if (level == gm::LogLevel::Error) errors.push_back(line);
    });
    auto empty = Config::Load(dataDir / file);
    // The listener holds a reference to errors, so it must go before that vector leaves scope.
    gm::Console::RemoveListener(listener);
    // Unlike FromJson(), which returns null on bad input, Load() still hands back a usable, empty
    // catalogue.
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->objects.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(file), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(cause), std::string::npos) << errors[0];
  }
  // The same catalogue without the deep key loads: the limit is what refused it.
  std::string error;
  EXPECT_TRUE(Config::FromText(TestCatalogue(), error)) << error;
}

// The packed catalogue makes a real progression.
TEST_F(Records, ThePackedCatalogueMakesAProgression) {
  auto packed = Config::LoadPacked();
  ASSERT_GE(packed->objects.size(), 8u);
  int daily = 0;
  for (size_t i = 1; i < packed->objects.size(); ++i) {
    // Strictly greater: two neighbouring cars of equal value would fail.
    EXPECT_GT(packed->objects[i].value, packed->objects[i - 1].value) << i;
    EXPECT_GT(packed->objects[i].takings, packed->objects[i - 1].takings) << i;
  }
  for (auto& o : packed->objects) daily += o.dailyExclusive;
  EXPECT_EQ(daily, 2);
  EXPECT_FALSE(packed->objects[0].dailyExclusive);

  auto& colors = packed->Colors();
  ASSERT_GE(colors.size(), 15u);
  // Indexed by the paint type's numeric value, so types must stay within 0 to 2; a new type needs
  // a larger array.
  int perType[3] = {}, free = 0;
  for (auto& c : colors) {
    ++perType[static_cast<int>(c.type)];
    free += c.free;
  }
  for (int n : perType) EXPECT_GE(n, 3);
  EXPECT_GE(free, 2);
  EXPECT_LT(free, 6);
  EXPECT_GE(packed->powerCurves.size(), 3u);
  EXPECT_GE(packed->rustColors.size(), 4u);
  EXPECT_EQ(packed->toolThresholds.size(), 2u);
  EXPECT_GE(packed->expThresholds.size(), 6u);
  EXPECT_GE(packed->wheelsCount, 6);
  for (auto& curve : packed->powerCurves) {
    // The dynamometer tests use 6725 as a launch that keeps 3000 revs, and 8500 as the most the
    // engine may reach.
    EXPECT_GT(curve.Evaluate(6725), 0.5f);
    EXPECT_LE(curve.Evaluate(8500), 1.0f);
  }
}

}  // namespace
}  // namespace Gearmend::test
