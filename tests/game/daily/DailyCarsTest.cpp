// Daily cars: one counts down at a time for the remote wait (bounded to a week), its time is stored in
// ISO 8601 and survives restarts, older culture-formatted times still read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include "game/daily/DailyCarData.h"
#include "game/daily/DailyCars.h"
#include "game/daily/DailyObject.h"
#include "kit/plinth/RemoteConfigLink.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/WallClock.h"
#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"

namespace Gearmend::test {
namespace {

using namespace std::chrono_literals;

const gm::WallClock::TimePoint kStart = std::chrono::sys_days{std::chrono::year{2026} / 12 / 24} + 21h;

class FakeRemote : public Tarnwick::RemoteConfigLink {
 public:
  bool IsRemoteConfigInitialized() const override { return true; }
  bool IsRemoteConfigLoaded() const override { return !values.empty(); }
  const Values& RemoteConfig() const override { return values; }
  void FetchRemoteConfig() override {}
  void Succeed(Values v) {
    values = std::move(v);
    RemoteConfigLoadingSucceeded.Raise(values);
  }
  Values values;
};

class DailyCarsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("gm-daily-cars-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
  }
  void TearDown() override {
    cars = nullptr;
    engine.reset();
    gm::PreferenceStore::Close();
    gm::AppFolders::SetPersistent({});
    std::filesystem::remove_all(dir);
  }
  // A run of the game at `at` with these remote values (none: no remote configuration at all).
  void Start(gm::WallClock::TimePoint at, std::optional<FakeRemote::Values> values = FakeRemote::Values{}) {
    cars = nullptr;
    engine.reset();
    gm::PreferenceStore::Close();
    engine = std::make_unique<gm::Engine>();
    gm::AppFolders::SetPersistent(dir);
    now = at;
    gm::WallClock::SetSource([this] { return now; });
    gm::WallClock::SetZone(60);
    remote = std::make_shared<FakeRemote>();
    if (values) {
      remote->values = *values;
      Tarnwick::RemoteConfigLink::Set(remote);
    }
    datas.clear();
    for (const char* name : {"daily_car_a", "daily_car_b"}) {
      datas.push_back(std::make_shared<DailyCarData>(name));
      datas.back()->Enable();
    }
    gm::SceneObject* o = gm::SceneObject::Create("DailyCars");
    o->SetActive(false);
    cars = o->AddComponent<DailyCars>();
    cars->carsDatas = datas;
    o->SetActive(true);
    engine->Run(1);
  }
  // The once-a-second tick at the clock's time.
  void Tick(std::chrono::seconds advance = 1s) {
    now += advance;
    DailyObject::TimePassed.Raise(std::chrono::seconds(1));
  }

  std::filesystem::path dir;
  std::unique_ptr<gm::Engine> engine;
  gm::WallClock::TimePoint now = kStart;
  std::shared_ptr<FakeRemote> remote;
  std::vector<std::shared_ptr<DailyCarData>> datas;
  DailyCars* cars = nullptr;
};

// The remote wait decides the first car's countdown: an integer is taken and bounded to a week, anything
// else leaves the default 23 hours; the car is ready exactly when the wait is over.
TEST_F(DailyCarsTest, TheFirstCarUnlocksAfterTheRemoteWait) {
  struct Case {
    std::optional<std::string> remote;  // nullopt: the key is absent
    int minutes;
  } cases[] = {
      {"90", 90},
      {std::nullopt, 23 * 60},
      {"abc", 23 * 60},
      {"1.5", 23 * 60},
      {"", 23 * 60},
      {" 45 ", 45},
      {"+30", 30},
      {"20000", 7 * 24 * 60},
      {"-30", 0},
      {"99999999999999999999", 7 * 24 * 60},
      {"-99999999999999999999", 0},
  };
  for (const Case& c : cases) {
    SetUp();
    FakeRemote::Values values;
    if (c.remote) values[DailyCars::TIME_KEY] = *c.remote;
    Start(kStart, values);
    const std::string what = c.remote.value_or("(absent)");
    EXPECT_EQ(cars->minutesToUnlock(), c.minutes) << what;
    ASSERT_TRUE(datas[0]->isUnlocking()) << what;
    EXPECT_FALSE(datas[1]->isUnlocking()) << what;
    EXPECT_EQ(datas[0]->UnlockTime(), kStart + std::chrono::minutes(c.minutes)) << what;
    if (c.minutes > 0) {
      Tick(std::chrono::minutes(c.minutes) - 1s);
      EXPECT_FALSE(datas[0]->available()) << what;
      EXPECT_EQ(datas[0]->remainingHours->Value(), 1) << what;
    }
    Tick();
    EXPECT_TRUE(datas[0]->available()) << what;
    EXPECT_EQ(datas[0]->remainingHours->Value(), 0) << what;
    TearDown();
  }
}

// Hours left are rounded up; a ready car left untaken blocks the next; taking it starts the next.
TEST_F(DailyCarsTest, OneCarCountsDownAtATimeInOrder) {
  Start(kStart, FakeRemote::Values{{DailyCars::TIME_KEY, "120"}});
  EXPECT_EQ(datas[0]->remainingHours->Value(), 2);
  Tick(59min + 59s);
  EXPECT_EQ(datas[0]->remainingHours->Value(), 2);  // 1 h 0 min 1 s left
  Tick(1s);
  EXPECT_EQ(datas[0]->remainingHours->Value(), 1);
  int changes = 0;
  datas[0]->StateChanged.Subscribe([&] { ++changes; });
  Tick(59min);
  EXPECT_FALSE(datas[0]->available());
  Tick(1min);
  EXPECT_TRUE(datas[0]->available());
  EXPECT_EQ(changes, 1);
  // Ready, not taken: nothing else starts, in this run or the next.
  EXPECT_FALSE(cars->TryStartUnlockingNextReward());
  Start(now + 5h, FakeRemote::Values{{DailyCars::TIME_KEY, "120"}});
  EXPECT_TRUE(datas[0]->available());
  EXPECT_FALSE(datas[1]->isUnlocking());
  // Taken: the next one counts down from now.
  datas[0]->SetUnlocking(false);
  EXPECT_TRUE(cars->TryStartUnlockingNextReward());
  EXPECT_EQ(cars->canBeUnlockedIndex(), 1);
  EXPECT_EQ(datas[1]->UnlockTime(), now + 120min);
  EXPECT_EQ(cars->CountingCar(), datas[1].get());
  // All taken: nothing more to count.
  Tick(121min);
  datas[1]->SetUnlocking(false);
  EXPECT_FALSE(cars->TryStartUnlockingNextReward());
  EXPECT_EQ(cars->CountingCar(), nullptr);
}

// The countdown goes on across restarts (stored in ISO 8601 with its zone offset), a time in the past makes
// the car ready at the first check, and an older culture-formatted time still reads.
TEST_F(DailyCarsTest, TheUnlockTimeIsStoredInIsoAndReadTolerantly) {
  Start(kStart, FakeRemote::Values{{DailyCars::TIME_KEY, "600"}});
  const std::string key = std::string(DailyCarData::UnlockTimePrefix) + "daily_car_a";
  const std::string stored = gm::PreferenceStore::Instance().GetString(key);
  EXPECT_EQ(stored, "2026-12-25T08:00:00+01:00");
  Start(kStart + 3h, FakeRemote::Values{{DailyCars::TIME_KEY, "5"}});
  EXPECT_TRUE(datas[0]->isUnlocking());
  EXPECT_FALSE(datas[0]->available());
  EXPECT_EQ(datas[0]->UnlockTime(), kStart + 600min);
  EXPECT_EQ(datas[0]->remainingHours->Value(), 7);
  // The restarted countdown follows the tick.
  Tick(6h);
  EXPECT_EQ(datas[0]->remainingHours->Value(), 1);
  EXPECT_FALSE(datas[0]->available());
  Tick(1h);
  EXPECT_TRUE(datas[0]->available());
  struct Case {
    const char* text;
    gm::WallClock::TimePoint unlock;
    bool ready;
  } cases[] = {
      {"12/25/2026 08:00:00", kStart + 600min, false},  {"12/25/2026 8:00:00 AM", kStart + 600min, false},
      {"25.12.2026 08:00:00", kStart + 600min, false},  {"2026-12-25T00:30:00Z", kStart + 3h + 30min, false},
      {"2026-12-24T22:30:00+05:30", kStart - 4h, true}, {"not a date", kStart + 3h, true},
      {"13/45/2026 99:00:00", kStart + 3h, true},
  };
  for (const Case& c : cases) {
    gm::PreferenceStore::Instance().SetString(key, c.text);
    gm::PreferenceStore::Instance().SetString(std::string(DailyCarData::AvailabilityPrefix) + "daily_car_a",
                                              "False");
    Start(kStart + 3h, FakeRemote::Values{{DailyCars::TIME_KEY, "5"}});
    EXPECT_EQ(datas[0]->UnlockTime(), c.unlock) << c.text;
    EXPECT_EQ(datas[0]->available(), c.ready) << c.text;
  }
}

// Remote values that arrive after the start re-time a countdown begun on the default in this run; one
// started on a remote value, or in an earlier run, keeps its time.
TEST_F(DailyCarsTest, ALateRemoteValueRetimesOnlyTheFallbackCountdown) {
  Start(kStart);
  EXPECT_EQ(datas[0]->UnlockTime(), kStart + 23h);
  Tick(10min);
  remote->Succeed({{DailyCars::TIME_KEY, "90"}});
  EXPECT_EQ(datas[0]->UnlockTime(), kStart + 90min);
  remote->Succeed({{DailyCars::TIME_KEY, "30"}});
  EXPECT_EQ(datas[0]->UnlockTime(), kStart + 90min);
  Start(kStart + 20min);
  remote->Succeed({{DailyCars::TIME_KEY, "30"}});
  EXPECT_EQ(datas[0]->UnlockTime(), kStart + 90min);
}

// In play the one counting routine drives the cars: with a one-minute wait the car is ready once a minute of
// the run has passed, and a second DailyCars neither counts nor ticks twice.
TEST_F(DailyCarsTest, TheCountingRoutineMakesTheCarReadyInPlay) {
  Start(kStart, FakeRemote::Values{{DailyCars::TIME_KEY, "1"}});
  gm::WallClock::StartAt(kStart);
  int ticks = 0;
  std::chrono::seconds lastLeft{};
  DailyObject::TimePassed.Subscribe([&](std::chrono::seconds left) {
    ++ticks;
    lastLeft = left;
  });
  gm::SceneObject* second = gm::SceneObject::Create("DailyCars2");
  second->AddComponent<DailyCars>()->carsDatas = datas;
  engine->Run(59 * 60);
  EXPECT_EQ(DailyCars::Instance(), cars);
  EXPECT_TRUE(cars->Counting());
  EXPECT_FALSE(datas[0]->available());
  EXPECT_EQ(ticks, 59);
  // 22:00:59 local (+01:00): 1:59:01 to midnight.
  EXPECT_EQ(lastLeft, 2h - 59s);
  engine->Run(2 * 60);
  EXPECT_TRUE(datas[0]->available());
  EXPECT_EQ(ticks, 61);
  // The daily quests take the count over when they start: still one tick a second.
  struct Quests : DailyObject {
    void OnStart() override { StartCounting(); }
  };
  auto* quests = gm::SceneObject::Create("DailyQuests")->AddComponent<Quests>();
  engine->Run(10 * 60);
  EXPECT_TRUE(quests->Counting());
  EXPECT_FALSE(cars->Counting());
  // Ten seconds: ten ticks, or nine when the takeover began a fresh second.
  EXPECT_GE(ticks, 70);
  EXPECT_LE(ticks, 71);
}

}  // namespace
}  // namespace Gearmend::test
