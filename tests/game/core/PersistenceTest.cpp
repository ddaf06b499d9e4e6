/*
 * Checks how game values travel between typed wrappers and the preference store. Property reads
 * the store through a cache and writes back with a change signal, Data loads and saves single
 * entries by key, and IntVariable and IntReference hold values in memory. The tests set entries
 * directly through Store to tell a cached value from a stored one, so the order of reads, writes
 * and direct store edits within a test matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/core/BoolVariable.h"
#include "game/core/Data.h"
#include "game/core/DataKeys.h"
#include "game/core/IntReference.h"
#include "game/core/Manager.h"
#include "game/core/Parameter.h"
#include "game/core/Property.h"
#include "platform/core/Console.h"

namespace Gearmend::test {
namespace {

using Persistence = GameFixture;
using Store = gm::PreferenceStore;

TEST_F(Persistence, FreshInstallReadsDefaultsAndWritesNothing) {
  struct Case {
    const char* key;
    std::function<int()> read;
    int expected;
  };
  // Bools are cast to int so that one reader type serves the whole table. The defaults of 2, -1
  // and 1 show that a missing entry yields the property's own default and not simply zero.
  const std::vector<Case> cases = {
      {DataKeys::Exp, [] { return Manager::Exp().Value(); }, 0},
      {DataKeys::Coins, [] { return Manager::Coins().Value(); }, 0},
      {DataKeys::ObjectId, [] { return Manager::ObjectId().Value(); }, 0},
      {DataKeys::GameCount, [] { return Manager::GameCount().Value(); }, 0},
      {DataKeys::ToolCount, [] { return Manager::ToolCount().Value(); }, 2},
      {DataKeys::LastReward, [] { return Manager::LastReward().Value(); }, 0},
      {DataKeys::WheelId, [] { return Manager::WheelId().Value(); }, -1},
      {DataKeys::FreeTry, [] { return int(Manager::FreeTry().Value()); }, 0},
      {DataKeys::DrillUnlocked, [] { return int(Manager::DrillUnlocked().Value()); }, 0},
      {DataKeys::DynamometerUnlocked, [] { return int(Manager::DynamometerUnlocked().Value()); }, 0},
      {DataKeys::VibrationsEnabled, [] { return int(Manager::VibrationsEnabled().Value()); }, 1},
      {DataKeys::Polishing, [] { return Manager::Polishing().Level(); }, 0},
      {DataKeys::Painting, [] { return Manager::Painting().Level(); }, 0},
      {DataKeys::Earnings, [] { return Manager::Earnings().Level(); }, 0},
  };
  // The second round reads values already cached by the first, so both the store path and the
  // cache path must give the default.
  for (int round = 0; round < 2; ++round)
    for (const Case& c : cases) EXPECT_EQ(c.read(), c.expected) << c.key;
  EXPECT_TRUE(Prefs().empty());
}

TEST_F(Persistence, WritesGoThroughAndAnEqualCachedValueIsSuppressed) {
  Property<int> coins("coins", 0);
  std::vector<int> told;
  coins.OnValueChange.Subscribe([&](int v) { told.push_back(v); });

  EXPECT_EQ(coins.Value(), 0);
  coins.SetValue(0);  // equal to the cache filled by the read
  EXPECT_TRUE(Prefs().empty());
  EXPECT_TRUE(told.empty());

  coins.SetValue(40);
  EXPECT_EQ(Store::Instance().GetInt("coins", -1), 40);
  // Equal to the cached 40, so the list of notifications still holds a single 40.
  coins.SetValue(40);
  EXPECT_EQ(told, std::vector<int>{40});

  // A property that was never read stores and notifies even when the store holds that value already.
  Store::Instance().SetInt("game_count", 3);
  Property<int> games("game_count", 0);
  int notified = 0;
  games.OnValueChange.Subscribe([&](int) { ++notified; });
  // With no earlier read there is no cached value to compare against, so 3 counts as a change.
  // This write fills the cache, which is why the same call below stays silent.
  games.SetValue(3);
  EXPECT_EQ(notified, 1);
  games.SetValue(3);
  EXPECT_EQ(notified, 1);

  // The cache is never refreshed from the store during a run.
  Store::Instance().SetInt("coins", 7);
  EXPECT_EQ(coins.Value(), 40);
}

TEST_F(Persistence, ExperienceIsClampedOnWriteOnly) {
  EXPECT_EQ(Manager::Exp().Value(), 0);  // read before the manager knows the thresholds
  StartManager();
  // The early read above must not fix the bounds: once the manager has started, 5,000,000 is cut
  // to 7000 and -5 is raised to 0, in the store as well as in the cache.
  Manager::Exp().SetValue(5'000'000);
  EXPECT_EQ(Manager::Exp().Value(), 7000);
  EXPECT_EQ(Store::Instance().GetInt("exp", -1), 7000);
  Manager::Exp().SetValue(-5);
  EXPECT_EQ(Store::Instance().GetInt("exp", -1), 0);

  // A stored value beyond the bounds is returned as it is.
  Store::Instance().SetInt("bounded", 99);
  Property<int> bounded("bounded", 0, 0, 10);
  EXPECT_EQ(bounded.Value(), 99);
}

TEST_F(Persistence, BoolsAreStoredAsText) {
  Property<bool> flag("rate_done", false);
  flag.SetValue(true);
  EXPECT_EQ(Store::Instance().GetString("rate_done"), "True");
  EXPECT_EQ(Store::Instance().GetInt("rate_done", -1), -1);  // not an integer entry
  flag.SetValue(false);
  EXPECT_EQ(Store::Instance().GetString("rate_done"), "False");

  struct Case {
    const char* text;
    bool defaultValue, expected;
  };
  int warnings = 0;
  // The quoted key in the filter keeps unrelated warnings out of the count.
  int listener = gm::Console::AddListener([&](gm::LogLevel level, const std::string& line) {
    if (level == gm::LogLevel::Warning && line.find("'stored'") != std::string::npos) ++warnings;
  });
  // The first three defaults are the opposite of the text, so a pass proves the text was parsed,
  // whatever its case. The last two cannot be parsed and fall back to their defaults.
  for (Case c : {Case{"True", false, true}, Case{"tRUE", false, true}, Case{"FALSE", true, false},
                 Case{"yes", true, true}, Case{"1", false, false}}) {
    Store::Instance().SetString("stored", c.text);
    EXPECT_EQ(Data::Load<bool>("stored", c.defaultValue), c.expected) << c.text;
  }
  // The listener captures a local counter by reference, so it has to go before the test returns.
  gm::Console::RemoveListener(listener);
  EXPECT_EQ(warnings, 2);  // "yes" and "1" are not bools
}

TEST_F(Persistence, NumbersUseNativeEntries) {
  Data::Save<float>("record_x", 0.875f);
  Data::Save<int>("power_x", 212);
  // Exact comparison works because 0.875 is 7/8, which a float holds without rounding.
  EXPECT_EQ(Store::Instance().GetFloat("record_x", -1), 0.875f);
  EXPECT_EQ(Store::Instance().GetInt("power_x", -1), 212);
  // An entry of another type reads as missing.
  EXPECT_EQ(Data::Load<int>("record_x", -3), -3);
  EXPECT_EQ(Data::Load<float>("missing", 2.5f), 2.5f);
}

TEST_F(Persistence, VariablesNotifyEveryWriteAndReferencesHonourTheirConstant) {
  auto shared = std::make_shared<IntVariable>(5);
  int notified = 0;
  shared->ValueChanged.Subscribe([&](int) { ++notified; });
  // Unlike Property, a variable does not compare first: writing the 5 it already holds notifies
  // both times.
  shared->SetValue(5);
  shared->SetValue(5);
  EXPECT_EQ(notified, 2);
  // Reset goes to 0, not back to the initial 5, and raises no notification.
  shared->ResetValue();
  EXPECT_EQ(shared->Value(), 0);
  EXPECT_EQ(notified, 2);

  IntReference constant(3);
  constant.variable = shared;
  // Built from a number, the reference keeps using its constant even with a variable attached, so
  // 9 stays out of the shared variable.
  constant.SetValue(9);
  EXPECT_EQ(constant.Value(), 9);
  EXPECT_EQ(shared->Value(), 0);
  EXPECT_EQ(notified, 2);

  IntReference linked(shared);
  // Built from a variable, the reference writes through to it, raising the count from 2 to 3.
  linked.SetValue(4);
  EXPECT_EQ(int(*shared), 4);
  EXPECT_EQ(notified, 3);
  EXPECT_TRUE(Prefs().empty());
}

}  // namespace
}  // namespace Gearmend::test
