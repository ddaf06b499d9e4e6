#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/core/CameraContainer.h"
#include "game/core/ColorContainer.h"
#include "game/core/Config.h"
#include "game/core/Layers.h"
#include "game/core/Manager.h"
#include "game/core/Parameter.h"
#include "game/core/Reward.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Random.h"
#include "platform/files/AppFolders.h"
#include "platform/math/Mathf.h"
#include "platform/render/Light.h"
#include "platform/scene/SceneManager.h"

namespace Gearmend::test {
namespace {

class SaleTest : public GameFixture {
 protected:
  void Start(int carId) {
    gm::PreferenceStore::Instance().SetInt("object_id", carId);
    ASSERT_NE(StartManager(), nullptr);
    Manager::OnLevelUp.Subscribe([this] { ++levelUps; });
    Manager::OnToolUnlock.Subscribe([this] { ++toolUnlocks; });
  }
  // Ends the process's engine and starts another on the same data folder, as a restart of the app does.
  void Restart(int carId) {
    engine.reset();
    gm::PreferenceStore::Close();
    engine = std::make_unique<gm::Engine>();
    gm::AppFolders::SetPersistent(dataDir);
    levelUps = toolUnlocks = 0;
    Start(carId);
  }
  static bool Loaded(int buildIndex) {
    return gm::SceneManager::Get().GetSceneByBuildIndex(buildIndex).IsValid();
  }
  int levelUps = 0;
  int toolUnlocks = 0;
};

// Car 2 is worth 500 and takes 1000 more at full precision: 10 % of it up to 75 %, 20 % up to 90 %,
// 30 % up to 98 % and 40 % above, each band paid in proportion and truncated on its own.
TEST_F(SaleTest, PricesFollowThePrecisionBands) {
  Start(2);
  struct Case {
    float precision;
    int intPrecision, price, exp, stars;
  };
  const Case cases[] = {
      {0.0f, 0, 500, 0, 0},         {0.5f, 50, 566, 0, 0},      {0.74f, 74, 598, 91, 0},
      {0.8f, 80, 666, 301, 1},      {0.95f, 95, 987, 825, 2},   {0.98f, 98, 1100, 930, 3},
      {0.981f, 100, 1500, 1000, 3}, {1.0f, 100, 1500, 1000, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.precision);
    Manager::GameEnd(c.precision);
    EXPECT_EQ(Manager::IntPrecision(), c.intPrecision);
    EXPECT_EQ(Manager::LastReward().Value(), c.price);
    EXPECT_EQ(Manager::Reward().exp, c.exp);
    EXPECT_EQ(Manager::Stars(), c.stars);
  }
  // The earnings upgrade scales the whole price: 987 x (1 + 1/400) = 989.47.
  Manager::Earnings().Data().SetValue(1);
  Manager::Earnings().SetFactor(Manager::Earnings().GetFactor(1));
  Manager::GameEnd(0.95f);
  EXPECT_EQ(Manager::LastReward().Value(), 989);
  // The best results stay on the car's records.
  EXPECT_EQ(gm::PreferenceStore::Instance().GetFloat("record_charlie", 0), 1.0f);
  EXPECT_EQ(gm::PreferenceStore::Instance().GetInt("stars_charlie", 0), 3);
}

// One offer, drawn first, is 7.5 to 10 % above the price. When it is the first, the others stay within
// 2.5 % above; otherwise within 10 %.
TEST_F(SaleTest, OffersSpreadAroundTheBestOne) {
  Start(3);  // 2000 + 3000: a price of 5000 at full precision
  std::array<int, 3> drawn{};
  int wideOthers = 0;
  for (uint64_t seed = 1; seed <= 60; ++seed) {
    gm::Random::InitState(seed);
    Manager::GameEnd(1.0f);
    const auto offers = Manager::Reward().offers;
    gm::Random::InitState(seed);
    const int best = gm::Random::Range(0, 3);  // the draw the sale made first
    ++drawn[best];
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " offer " + std::to_string(i));
      if (i == best) {
        EXPECT_GE(offers[i], 5375);
        EXPECT_LE(offers[i], 5500);
      } else if (best == 0) {
        EXPECT_GE(offers[i], 5000);
        EXPECT_LE(offers[i], 5125);
      } else {
        EXPECT_GE(offers[i], 5000);
        EXPECT_LE(offers[i], 5500);
        wideOthers += offers[i] > 5125;
      }
    }
  }
  for (int count : drawn) EXPECT_GT(count, 5);
  EXPECT_GT(wideOthers, 10);
}

TEST_F(SaleTest, ACarObtainedThroughAVideoPaysTheLastReward) {
  Start(2);
  Manager::GameEnd(0.95f);  // a bought car sets the last reward
  ASSERT_EQ(Manager::LastReward().Value(), 987);
  Manager::Earnings().Data().SetValue(3);  // not applied a second time
  Manager::Earnings().SetFactor(Manager::Earnings().GetFactor(3));
  Manager::BuyObject(3, true);
  ASSERT_TRUE(Manager::FreeTry().Value());
  for (float precision : {0.2f, 0.9f, 1.0f}) {
    SCOPED_TRACE(precision);
    Manager::GameEnd(precision);
    EXPECT_EQ(Manager::LastReward().Value(), 987);
    for (int offer : Manager::Reward().offers) {
      EXPECT_GE(offer, 987);
      EXPECT_LE(offer, 1086);
    }
  }
  Manager::Reward().id = 2;
  int paid = Manager::Reward().offers[2];
  int coins = Manager::Coins().Value();
  Manager::SellObject(false);
  EXPECT_EQ(Manager::Coins().Value(), coins + paid);
  // Buying again with coins is no video car: its own price becomes the last reward.
  Manager::Coins().SetValue(1000);
  Manager::BuyObject(2, false);
  EXPECT_FALSE(Manager::FreeTry().Value());
  Manager::GameEnd(0.75f);
  EXPECT_EQ(Manager::LastReward().Value(), gm::Mathf::RoundToInt(600 * Manager::Earnings().Factor()));
}

TEST_F(SaleTest, ToolsUnlockOneASaleDynamometerFirst) {
  Start(0);
  struct Step {
    int toolCount;
    bool dynamometer, drill;
    int unlocks;
  };
  // Tool thresholds are 2 and 4 sold cars.
  const Step steps[] = {{2, false, false, 0}, {3, true, false, 1}, {3, true, false, 1},
                        {4, true, true, 2},   {4, true, true, 2},  {4, true, true, 2}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE("sale " + std::to_string(i + 1));
    Manager::GameEnd(0.8f);
    Manager::SellObject(false);
    EXPECT_EQ(Manager::ToolCount().Value(), steps[i].toolCount);
    EXPECT_EQ(Manager::DynamometerUnlocked().Value(), steps[i].dynamometer);
    EXPECT_EQ(Manager::DrillUnlocked().Value(), steps[i].drill);
    EXPECT_EQ(toolUnlocks, steps[i].unlocks);
    Frames(2);
    Manager::BuyObject(0, true);
  }
  // A stored count that has already passed a threshold still unlocks only one tool per sale.
  Manager::ToolCount().SetValue(2);
  Manager::DynamometerUnlocked().SetValue(false);
  Manager::DrillUnlocked().SetValue(false);
  Manager::GameEnd(0.8f);
  Manager::SellObject(false);
  EXPECT_EQ(Manager::ToolCount().Value(), 3);
  EXPECT_FALSE(Manager::DrillUnlocked().Value());
}

// Garages 2 and 3 are lit as the dynamometer is, at start and after a run on it; garage 1 gets the rig's
// own light back. Experience thresholds are 1000, 2500, 4500 and 7000.
TEST_F(SaleTest, GaragesTwoAndThreeAreLitAsTheDynamometerAlsoAfterARunOnIt) {
  Start(2);
  Frames(2);
  ASSERT_NE(Manager::Camera()->Light(), nullptr);
  const uint32_t authored = Manager::Camera()->Light()->cullingMask();
  const uint32_t dyno = gm::LayerMask::Bit(Layers::Default()) | gm::LayerMask::Bit(Layers::Shadow()) |
                        gm::LayerMask::Bit(Layers::Tool());
  ASSERT_NE(authored, dyno);
  struct Case {
    int exp, level;
    bool dynoLit;
  } cases[] = {{1200, 1, false}, {2600, 2, true}, {4600, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    gm::PreferenceStore::Instance().SetInt("exp", c.exp);
    Restart(2);
    Frames(2);
    ASSERT_EQ(Manager::Level(), c.level);
    gm::Light* light = Manager::Camera()->Light();
    const uint32_t wanted = c.dynoLit ? dyno : authored;
    EXPECT_EQ(light->cullingMask(), wanted);
    Manager::LoadDynamometer();
    Frames(2);
    EXPECT_EQ(light->cullingMask(), dyno);
    Manager::UnloadDynamometer();
    Frames(2);
    EXPECT_EQ(light->cullingMask(), wanted);
    EXPECT_EQ(light->shadows() == gm::LightShadows::None, c.dynoLit);
  }
}

// Experience thresholds are 1000, 2500, 4500 and 7000.
TEST_F(SaleTest, ALevelUpChangesTheGarageOnceThePanelCloses) {
  Start(2);
  Frames(2);
  ASSERT_TRUE(Loaded(2));
  gm::Light* light = Manager::Camera()->Light();
  ASSERT_NE(light, nullptr);
  const uint32_t garageMask = light->cullingMask();

  // 900 + 1700 passes two thresholds at once: one level-up, to level 2.
  Manager::Exp().SetValue(900);
  Manager::GameEnd(1.0f);
  Manager::Reward().exp = 1700;
  Manager::SellObject(false);
  EXPECT_EQ(Manager::Level(), 2);
  EXPECT_EQ(levelUps, 0);  // raised once the unused assets are released, a frame later
  Frames(3);
  EXPECT_EQ(levelUps, 1);
  EXPECT_FALSE(Loaded(2));  // the old garage goes at once; the new one waits for the panel
  EXPECT_FALSE(Loaded(4));
  Manager::LoadLevel();
  Frames(2);
  EXPECT_TRUE(Loaded(4));
  EXPECT_EQ(gm::SceneManager::Get().GetActiveScene().buildIndex(), 4);
  EXPECT_NE(light->cullingMask(), garageMask);  // garages 2 and 3 are lit as the dynamometer is
  EXPECT_EQ(light->shadows(), gm::LightShadows::None);
  const uint32_t dynoMask = light->cullingMask();
  Manager::LoadDynamometer();
  Frames(2);
  Manager::UnloadDynamometer();
  Frames(2);
  EXPECT_EQ(light->cullingMask(), dynoMask);  // and stay so after a run on the dynamometer
  EXPECT_EQ(light->shadows(), gm::LightShadows::None);
  Manager::LoadLevel();  // nothing pending: nothing changes
  Frames(2);
  EXPECT_TRUE(Loaded(4));
  EXPECT_EQ(levelUps, 1);

  // A sale that raises the level, then a restart before the panel closed: the new garage loads at start.
  Manager::BuyObject(2, true);
  Manager::GameEnd(1.0f);
  Manager::Reward().exp = 2000;  // 2600 + 2000 = 4600: level 3
  Manager::SellObject(false);
  Frames(3);
  EXPECT_EQ(levelUps, 1 + 1);
  Restart(-1);
  Frames(2);
  EXPECT_EQ(Manager::Level(), 3);
  EXPECT_TRUE(Loaded(5));
  EXPECT_FALSE(Loaded(4));
  EXPECT_EQ(levelUps, 0);
}

// A sale that levels up before the first garage has finished loading: the garage that arrives meanwhile
// still goes when the new one loads.
TEST_F(SaleTest, ALevelUpBeforeTheGarageHasLoadedStillReplacesIt) {
  Start(2);
  ASSERT_FALSE(Loaded(2));  // on its way
  Manager::Exp().SetValue(900);
  Manager::GameEnd(1.0f);
  Manager::Reward().exp = 1700;
  Manager::SellObject(false);
  Frames(3);
  ASSERT_TRUE(Loaded(2));
  Manager::LoadLevel();
  Frames(2);
  EXPECT_FALSE(Loaded(2));
  EXPECT_TRUE(Loaded(4));
}

// Every operation that pays or is paid writes all its entries as one change: when its coins are written,
// the file (as another connection reads it) still holds the old coins, and afterwards every entry at once.
// An undone change is read again from the store, not from the values cached while it was open.
TEST_F(SaleTest, EachPurchaseAndSaleIsOneChangeOfTheStore) {
  gm::PreferenceStore::Instance().SetInt("coins", 30000);
  Start(2);
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* other;  // an entry the operation writes beside the coins
  };
  const std::vector<Case> cases = {
      {"car", [] { Manager::BuyObject(1, false); }, "object_id"},
      {"colour",
       [] {
         bool ok = false;
         Manager::Config()->Colors()[3].Buy(ok);
       },
       "color_3"},
      {"upgrade",
       [] {
         bool ok = false;
         Manager::Polishing().Upgrade(false, ok);
       },
       "polishing"},
      {"sale",
       [] {
         Manager::GameEnd(0.95f);
         Manager::SellObject(false);
       },
       "game_count"},
  };
  const auto file = gm::PreferenceStore::Instance().File();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int before = Manager::Coins().Value();
    std::vector<int> committedWhenPaid;
    uint64_t id = Manager::Coins().OnValueChange.Subscribe(
        [&](int) { committedWhenPaid.push_back(gm::PreferenceStore(file).GetInt("coins", -1)); });
    c.run();
    Manager::Coins().OnValueChange.Unsubscribe(id);
    ASSERT_EQ(committedWhenPaid, std::vector<int>{before});
    gm::PreferenceStore committed(file);
    EXPECT_EQ(committed.GetInt("coins", -1), Manager::Coins().Value());
    EXPECT_NE(Manager::Coins().Value(), before);
    EXPECT_TRUE(committed.HasKey(c.other));
  }

  const int coins = Manager::Coins().Value();
  try {
    gm::PreferenceStore::Transaction purchase;
    Manager::Coins().SetValue(0);
    throw std::runtime_error("the purchase failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(Manager::Coins().Value(), coins);
  Manager::Coins().SetValue(0);  // the cache of the undone change must not hide this write
  EXPECT_EQ(gm::PreferenceStore::Instance().GetInt("coins", -1), 0);
}

}  // namespace
}  // namespace Gearmend::test
