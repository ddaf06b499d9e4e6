/*
 * Runs the notification service over a store on disk and a wall clock set by hand, so that hours
 * pass without waiting. A restart of the engine on the same folder stands for closing and
 * reopening the game, and what the next run finds must have come from the store. Wall clock and
 * frames advance separately: tests move the clock to make notifications due, then run frames to
 * have them delivered and to age the toast.
 */
#include "platform/sdk/LocalNotifications.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/WallClock.h"
#include "platform/files/AppFolders.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Label.h"

namespace gm {
namespace {

using namespace std::chrono_literals;
using LN = LocalNotifications;

// A fixed moment, 20:00 UTC on 24 December 2026, so results do not depend on the day of the run.
// An offset of five hours already falls on the next date.
const WallClock::TimePoint kStart = std::chrono::sys_days{std::chrono::year{2026} / 12 / 24} + 20h;

class LocalNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps processes running side by side apart. The folder is emptied first,
    // since an earlier process may have had the same id.
    dir = std::filesystem::temp_directory_path() / ("gm-local-notifications-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    Start();
  }
  void TearDown() override {
    engine.reset();
    AppFolders::SetPersistent({});
    std::filesystem::remove_all(dir);
  }
  // A new run on the same device: a fresh engine over the same persistent folder, the clock at `now`.
  void Start(WallClock::TimePoint at = kStart, const std::string& settings = "") {
    engine.reset();
    engine = std::make_unique<Engine>();
    AppFolders::SetPersistent(dir);
    // Nothing in this function asks for the service, so folder, settings and clock are in place by
    // the time a test first does.
    if (!settings.empty()) {
      std::string error;
      ASSERT_TRUE(Settings::LoadText(settings, error)) << error;
    }
    now = at;
    // The source reads the member anew at each call, so a test moves time by assigning to it.
    WallClock::SetSource([this] { return now; });
  }
  // Registers the channel on each call, so a test that must see which channels the store itself
  // brought back uses LN::Get instead.
  LN& Service() {
    LN& s = LN::Get();
    s.RegisterChannel({"reminders", "reminders Channel", "Reminders", 3});
    return s;
  }
  static LN::Notification At(WallClock::TimePoint t, const std::string& title = "Ready") {
    // Cut to whole seconds, so that a notification read back from the store can compare equal to
    // the one built here.
    return {title, "Come back", "small", "large", std::chrono::floor<std::chrono::seconds>(t)};
  }
  SceneObject* Toast() {
    for (SceneObject* o : engine->AllObjects())
      if (o->Name() == LN::kToastObject) return o;
    return nullptr;
  }

  std::filesystem::path dir;
  std::unique_ptr<Engine> engine;
  WallClock::TimePoint now = kStart;
};

// What was scheduled, with every field and the channel, is still there in the next run, and the status query
// answers from it.
TEST_F(LocalNotificationsTest, TheStoreOutlivesTheRun) {
  // The later notification is sent first, so the order found after the restart cannot be the order
  // of sending.
  ASSERT_TRUE(Service().Send(At(kStart + 2h, "Daily car"), 7, "reminders"));
  ASSERT_TRUE(Service().Send(At(kStart + 1h, "Quests"), 8, "reminders"));
  EXPECT_TRUE(Service().stored());
  Start(kStart + 10min);
  LN& s = LN::Get();
  ASSERT_EQ(s.channels().size(), 1u);
  EXPECT_EQ(s.channels()[0].name, "reminders Channel");
  ASSERT_EQ(s.pending().size(), 2u);
  // By fire time.
  EXPECT_EQ(s.pending()[0].id, 8);
  EXPECT_EQ(s.pending()[1].id, 7);
  EXPECT_EQ(s.pending()[1].notification, At(kStart + 2h, "Daily car"));
  EXPECT_EQ(s.pending()[1].channel, "reminders");
  EXPECT_EQ(s.CheckScheduleStatus(7), LN::Status::Scheduled);
  EXPECT_EQ(s.CheckScheduleStatus(9), LN::Status::Unknown);
}

// Due while the game was closed: in the tray at the next start, no toast. Due while it runs: delivered at
// once, shown as a toast for the set time.
TEST_F(LocalNotificationsTest, DueNotificationsAreDeliveredAndShownWhileRunning) {
  ASSERT_TRUE(Service().Send(At(kStart + 1h, "Closed"), 1, "reminders"));
  ASSERT_TRUE(Service().Send(At(kStart + 3h, "Open"), 2, "reminders"));
  // The restart falls between the two fire times: the first was due an hour ago, the second has an
  // hour to go.
  Start(kStart + 2h, R"({"notifications": {"toast_s": 2}})");
  LN& s = LN::Get();
  EXPECT_EQ(s.CheckScheduleStatus(1), LN::Status::Delivered);
  EXPECT_EQ(s.CheckScheduleStatus(2), LN::Status::Scheduled);
  engine->Run(3);
  EXPECT_EQ(Toast(), nullptr);
  // One second short is still scheduled, while the exact fire time counts as due.
  now = kStart + 3h - 1s;
  engine->Run(1);
  EXPECT_EQ(s.CheckScheduleStatus(2), LN::Status::Scheduled);
  now = kStart + 3h;
  engine->Run(1);
  EXPECT_EQ(s.CheckScheduleStatus(2), LN::Status::Delivered);
  EXPECT_TRUE(s.pending().empty());
  SceneObject* toast = Toast();
  ASSERT_NE(toast, nullptr);
  Label* title = nullptr;
  for (Label* l : toast->GetComponentsInChildren<Label>(true))
    if (l->sceneObject().Name() == LN::kToastTitle) title = l;
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Open");
  // The set 2 s are 120 frames at 60 per second. Counting the frame of delivery, the toast is
  // still up after 61 frames and gone after 131.
  engine->Run(60);
  EXPECT_NE(Toast(), nullptr);
  engine->Run(70);
  EXPECT_EQ(Toast(), nullptr);
  // The delivery was stored too.
  Start(kStart + 4h);
  EXPECT_EQ(LN::Get().CheckScheduleStatus(2), LN::Status::Delivered);
}

TEST_F(LocalNotificationsTest, CancelAllClearsScheduledAndShownForGood) {
  // A fire time already past is accepted, and the status below is Delivered without a frame having
  // run.
  ASSERT_TRUE(Service().Send(At(kStart - 1min), 1, "reminders"));
  ASSERT_TRUE(Service().Send(At(kStart + 1h), 2, "reminders"));
  EXPECT_EQ(Service().CheckScheduleStatus(1), LN::Status::Delivered);
  Service().CancelAll();
  EXPECT_EQ(Service().CheckScheduleStatus(1), LN::Status::Unknown);
  EXPECT_EQ(Service().CheckScheduleStatus(2), LN::Status::Unknown);
  // The clock is now past the second fire time, so a cancel that had cleared only the memory would
  // show here as a delivered entry.
  Start(kStart + 2h);
  EXPECT_TRUE(LN::Get().pending().empty());
  EXPECT_TRUE(LN::Get().delivered().empty());
}

// The same id replaces what was there; a refused send leaves everything as it was.
TEST_F(LocalNotificationsTest, SendsAreRefusedOrReplaceByTheirId) {
  ASSERT_TRUE(Service().Send(At(kStart + 1h, "First"), 3, "reminders"));
  ASSERT_TRUE(Service().Send(At(kStart + 5h, "Second"), 3, "reminders"));
  ASSERT_EQ(Service().pending().size(), 1u);
  EXPECT_EQ(Service().pending()[0].notification.title, "Second");
  EXPECT_FALSE(Service().Send(At(kStart + 1h), 4, "unregistered"));
  EXPECT_EQ(Service().CheckScheduleStatus(4), LN::Status::Unknown);
  // The store still holds id 3 from the run before. Losing the permission blocks new sends but
  // does not unschedule it.
  Start(kStart, R"({"notifications": {"permission_granted": false}})");
  EXPECT_FALSE(Service().permissionGranted());
  EXPECT_FALSE(Service().Send(At(kStart + 2h), 5, "reminders"));
  EXPECT_EQ(Service().CheckScheduleStatus(5), LN::Status::Unknown);
  EXPECT_EQ(Service().CheckScheduleStatus(3), LN::Status::Scheduled);
}

// The store is read without trust: what cannot be a notification is dropped, the rest kept.
TEST_F(LocalNotificationsTest, AFaultyStoreIsReadTolerantly) {
  // Here ok says whether the text is a JSON object at all, so a pending that is no list still
  // parses, as empty. In the long case entries fall out for missing fields, for an id too large
  // for an int and for negative or huge fire times. Id 1 comes twice and is kept once, after 6,
  // which fires at 10 and so before either time given for 1.
  struct Case {
    const char* text;
    bool ok;
    std::vector<int> pending;
  } cases[] = {
      {"not json", false, {}},
      {"[1, 2]", false, {}},
      {R"({"pending": 3})", true, {}},
      {R"({"pending": [{"id": 1, "channel": "c", "fire_time": 100}, {"id": 2}, 7,
                       {"id": 9999999999, "channel": "c", "fire_time": 5},
                       {"id": 3, "channel": "c", "fire_time": -5},
                       {"id": 4, "channel": "c", "fire_time": 1e300},
                       {"id": 5, "channel": "c", "fire_time": 99999999999999},
                       {"id": 1, "channel": "c", "fire_time": 50}, {"id": 6, "channel": "c", "fire_time": 10}]})",
       true,
       {6, 1}},
  };
  for (const Case& c : cases) {
    LN::State state;
    std::string error;
    EXPECT_EQ(LN::Parse(c.text, state, error), c.ok) << c.text;
    std::vector<int> ids;
    for (const auto& e : state.pending) ids.push_back(e.id);
    EXPECT_EQ(ids, c.pending) << c.text;
  }
  // A written store reads back as it was.
  LN::State state;
  state.channels.push_back({"reminders", "n", "d", 4});
  // The quotes in the title have to be escaped when printed, or the text would not parse again.
  state.pending.push_back({2, "reminders", At(kStart + 1h, "a \"quoted\" title")});
  state.delivered.push_back({1, "reminders", At(kStart - 1h)});
  LN::State back;
  std::string error;
  ASSERT_TRUE(LN::Parse(LN::Print(state), back, error));
  EXPECT_EQ(back.channels, state.channels);
  EXPECT_EQ(back.pending, state.pending);
  EXPECT_EQ(back.delivered, state.delivered);
  // A broken file on disk: the service starts empty and works.
  engine.reset();
  // Nothing has been sent in this test, so the folder may not exist yet.
  std::filesystem::create_directories(dir);
  std::ofstream(dir / LN::kStoreFile) << "{\"pending\": [";
  Start();
  EXPECT_TRUE(LN::Get().pending().empty());
  EXPECT_TRUE(Service().Send(At(kStart + 1h), 1, "reminders"));
}

}  // namespace
}  // namespace gm
