// Reminders: the consent comes first, a pending reminder keeps its time, every focus gain schedules the
// standing ones again from that moment, and the fire time follows the hour rule.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "game/core/DataKeys.h"
#include "game/notifications/AndroidNotificationsController.h"
#include "game/notifications/NotificationData.h"
#include "game/notifications/NotificationScreens.h"
#include "game/notifications/NotificationsConsentButton.h"
#include "game/notifications/NotificationsConsentWindow.h"
#include "game/notifications/NotificationsController.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/WallClock.h"
#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvents.h"

namespace Gearmend::test {
namespace {

using namespace std::chrono_literals;
using LN = gm::LocalNotifications;
using gm::LocalDateTime;

// 2026-12-24 17:30 local in a zone one hour east of UTC.
constexpr int kZone = 60;
const gm::WallClock::TimePoint kStart =
    std::chrono::sys_days{std::chrono::year{2026} / 12 / 24} + 16h + 30min;

std::shared_ptr<NotificationData> Reminder(int id, int time, bool relative) {
  auto d = std::make_shared<NotificationData>();
  d->ID = id;
  d->title = "Reminder " + std::to_string(id);
  d->text = "Come back";
  d->time = IntReference(time);
  d->isTimeRelative = relative;
  return d;
}

class NotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("gm-notifications-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    Start();
  }
  void TearDown() override {
    engine.reset();
    gm::PreferenceStore::Close();
    gm::AppFolders::SetPersistent({});
    std::filesystem::remove_all(dir);
  }
  // A run of the game on the same device at `at`, with the standing reminders.
  void Start(gm::WallClock::TimePoint at = kStart) {
    engine.reset();
    gm::PreferenceStore::Close();
    engine = std::make_unique<gm::Engine>();
    gm::AppFolders::SetPersistent(dir);
    now = at;
    gm::WallClock::SetSource([this] { return now; });
    gm::WallClock::SetZone(kZone);
    gm::RectTransform& canvas = gm::RectTransform::Create("canvas");
    canvas.sceneObject().AddComponent<gm::Canvas>();
    parts = NotificationScreens::Build(canvas);
    parts.controller->notifications = {standing};
    engine->Run(2);
  }
  LN& Device() { return LN::Get(); }
  std::optional<gm::WallClock::TimePoint> FireOf(int id) {
    for (const auto& e : Device().pending())
      if (e.id == id) return e.notification.fireTime;
    return std::nullopt;
  }
  bool WindowShown() { return parts.window && parts.window->Active(); }
  // A tap by the player: the release lands in the next frame.
  bool Click(const std::string& name) {
    if (!gm::UiEvents::ClickByName(name)) return false;
    engine->Run(2);
    return true;
  }

  std::filesystem::path dir;
  std::unique_ptr<gm::Engine> engine;
  gm::WallClock::TimePoint now = kStart;
  NotificationScreens::Parts parts;
  std::shared_ptr<NotificationData> standing = Reminder(1, 24, true);
};

// Before the first answer an attempt opens the window and schedules nothing; the answer is kept across runs.
TEST_F(NotificationsTest, RemindersWaitForTheConsentWhichTheFirstAttemptAsksFor) {
  auto car = Reminder(2, 3, true);
  EXPECT_FALSE(WindowShown());
  car->Send();
  engine->Run(30);
  EXPECT_TRUE(WindowShown());
  EXPECT_TRUE(Device().pending().empty());
  EXPECT_FALSE(parts.controller->ConsentHandled());
  // The player refuses: still nothing, and no window any more on later attempts.
  ASSERT_TRUE(Click("notificationsConsentRefuse"));
  engine->Run(30);
  EXPECT_FALSE(WindowShown());
  car->Send();
  engine->Run(30);
  EXPECT_FALSE(WindowShown());
  EXPECT_TRUE(Device().pending().empty());
  EXPECT_TRUE(parts.controller->ConsentHandled());
  // Switched on: the standing reminders are scheduled at once, and a sent one too.
  parts.controller->SetConsent(true);
  EXPECT_EQ(FireOf(1), kStart + 24h);
  car->Send();
  EXPECT_EQ(FireOf(2), kStart + 3h);
  Start(kStart + 1h);
  EXPECT_TRUE(parts.controller->ConsentAccepted());
  EXPECT_TRUE(gm::PreferenceStore::Instance().HasKey(DataKeys::NotificationConsentHandled));
}

// Accepting in the window schedules; a pending reminder is not moved by a later send; a focus gain cancels
// everything and schedules the standing ones again from that moment, a tenth of a second later.
TEST_F(NotificationsTest, APendingReminderStaysAndFocusReschedulesFromNow) {
  Reminder(5, 2, true)->Send();
  engine->Run(30);
  ASSERT_TRUE(Click("notificationsConsentAccept"));
  EXPECT_EQ(FireOf(1), kStart + 24h);
  auto car = Reminder(2, 3, true);
  car->Send();
  now = kStart + 40min;
  car->Send();
  EXPECT_EQ(FireOf(2), kStart + 3h);
  now = kStart + 2h;
  engine->SetFocused(true);
  EXPECT_TRUE(Device().pending().empty());
  engine->Run(3);
  EXPECT_FALSE(FireOf(1));
  engine->Run(6);
  EXPECT_EQ(FireOf(1), kStart + 2h + 24h);
  EXPECT_FALSE(FireOf(2));
  // A run of the game starts as a focus gain does.
  car->Send();
  Start(kStart + 3h);
  EXPECT_TRUE(Device().pending().empty());
  engine->Run(10);
  ASSERT_EQ(Device().pending().size(), 1u);
  EXPECT_EQ(FireOf(1), kStart + 3h + 24h);
}

// Switching reminders off in the settings cancels every pending one at once; the switch shows the state.
TEST_F(NotificationsTest, TheSettingsSwitchTogglesAndCancels) {
  gm::RectTransform& panel =
      gm::RectTransform::Create("settingsPanel", &parts.window->transform().parent()->transform());
  NotificationsConsentButton* button = NotificationScreens::BuildConsentButton(panel, 0.5f, 0.5f, 0, 0);
  engine->Run(2);
  EXPECT_FALSE(button->activeIcon->activeSelf());
  button->OnClick();
  engine->Run(30);
  EXPECT_TRUE(WindowShown());
  EXPECT_FALSE(parts.controller->ConsentHandled());
  ASSERT_TRUE(Click("notificationsConsentAccept"));
  EXPECT_TRUE(button->activeIcon->activeSelf());
  Reminder(2, 3, true)->Send();
  EXPECT_EQ(Device().pending().size(), 2u);
  button->OnClick();
  EXPECT_FALSE(parts.controller->ConsentAccepted());
  EXPECT_FALSE(button->activeIcon->activeSelf());
  EXPECT_TRUE(Device().pending().empty());
  button->OnClick();
  EXPECT_TRUE(button->activeIcon->activeSelf());
  EXPECT_EQ(FireOf(1), kStart + 24h);
  // Destroyed, the switch leaves no handler behind on the controller.
  size_t before = parts.controller->OnConsentChanged.Count();
  gm::SceneObject::Destroy(&button->sceneObject());
  engine->Run(1);
  EXPECT_EQ(parts.controller->OnConsentChanged.Count(), before - 1);
}

// A time of 0 (a daily car with no hours left) schedules nothing; without a controller the send is an error.
TEST_F(NotificationsTest, NothingIsScheduledForNoTimeOrWithoutAController) {
  parts.controller->SetConsent(true);
  auto hours = std::make_shared<IntVariable>(0);
  auto car = Reminder(2, 0, true);
  car->time = IntReference(hours);
  car->Send();
  EXPECT_FALSE(FireOf(2));
  EXPECT_FALSE(WindowShown());
  hours->SetValue(4);
  car->Send();
  EXPECT_EQ(FireOf(2), kStart + 4h);
  gm::SceneObject::Destroy(&parts.controller->sceneObject());
  engine->Run(1);
  EXPECT_EQ(NotificationsController::Instance(), nullptr);
  std::string logged;
  int id = gm::Console::AddListener([&](gm::LogLevel, const std::string& line) { logged += line; });
  Reminder(3, 1, true)->Send();
  gm::Console::RemoveListener(id);
  EXPECT_NE(logged.find("There is no Notifications Controller"), std::string::npos);
}

// Absolute hours: today while still ahead, else tomorrow at the same hour (also across a month and a year);
// relative ones count hours from now; hours that cannot be are refused.
TEST_F(NotificationsTest, FireTimesFollowTheHourRule) {
  struct Case {
    const char* now;  // local, zone +01:00
    int time;
    bool relative;
    const char* fires;  // local, or "" for none
  } cases[] = {
      {"2026-12-24T17:30:00", 18, false, "2026-12-24T18:00:00"},
      {"2026-12-24T17:59:59", 18, false, "2026-12-24T18:00:00"},
      {"2026-12-24T18:00:00", 18, false, "2026-12-25T18:00:00"},
      {"2026-12-24T18:30:00", 18, false, "2026-12-25T18:00:00"},
      {"2026-12-31T23:10:00", 10, false, "2027-01-01T10:00:00"},
      {"2026-02-28T12:00:00", 9, false, "2026-03-01T09:00:00"},
      {"2026-12-24T17:30:00", 3, true, "2026-12-24T20:30:00"},
      {"2026-12-31T22:15:00", 5, true, "2027-01-01T03:15:00"},
      {"2026-12-24T17:30:00", 0, true, ""},
      {"2026-12-24T17:30:00", -2, false, ""},
      {"2026-12-24T17:30:00", 24, false, ""},
      {"2026-12-24T17:30:00", 24 * 366, true, "2027-12-25T17:30:00"},
      {"2026-12-24T17:30:00", 24 * 366 + 1, true, ""},
  };
  for (const Case& c : cases) {
    auto d = Reminder(9, c.time, c.relative);
    auto now = LocalDateTime::ParseIso(std::string(c.now) + "+01:00");
    ASSERT_TRUE(now) << c.now;
    auto fire = AndroidNotificationsController::FireTime(*d, *now);
    if (!*c.fires) {
      EXPECT_FALSE(fire) << c.now << " " << c.time;
      continue;
    }
    ASSERT_TRUE(fire) << c.now << " " << c.time;
    EXPECT_EQ(gm::WallClock::ToLocal(*fire).ToIso(), std::string(c.fires) + "+01:00")
        << c.now << " " << c.time;
  }
}

}  // namespace
}  // namespace Gearmend::test
