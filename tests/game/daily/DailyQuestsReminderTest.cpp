// The daily quests' reminder in the real interface: a claim on a quest's card or with the window's claim
// button asks the reminder controller for "new quests tomorrow", which schedules it only with the player's
// consent (the first ask opens the consent window) and keeps a pending one where it is.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "game/core/DataKeys.h"
#include "game/daily/DailyQuests.h"
#include "game/daily/Quest.h"
#include "game/notifications/NotificationData.h"
#include "game/notifications/Reminders.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/WallClock.h"
#include "platform/files/AppFolders.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/ui/UiEvents.h"
#include "support/GameModules.h"

namespace Gearmend::test {
namespace {

using namespace std::chrono_literals;
using Status = gm::LocalNotifications::Status;

// 2026-12-24 18:00 local, zone +01:00; the quests' reminder is for 10 o'clock, so the next morning.
const gm::WallClock::TimePoint kStart = std::chrono::sys_days{std::chrono::year{2026} / 12 / 24} + 17h;
const gm::WallClock::TimePoint kNextMorning = kStart + 16h;

class DailyQuestsReminderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameModules();
    dataDir = std::filesystem::temp_directory_path() / ("gm-quest-reminder-" + std::to_string(getpid()));
    const auto& model = Reminders::Packed().dailyQuests;
    ASSERT_TRUE(model) << "the packed reminders have no daily quests entry";
    id = model->ID;
  }
  void TearDown() override { End(); }

  // A run after a sale with the consent as stored (nullopt: never answered) and the day's quests drawn.
  void Begin(std::optional<bool> consent) {
    End();
    gm::Engine::Options options;
    options.width = 1080;
    options.height = 1920;
    engine = std::make_unique<gm::Engine>(options);
    ASSERT_TRUE(gm::GraphicsDevice::Ensure()) << gm::GraphicsDevice::lastError();
    std::filesystem::remove_all(dataDir);
    gm::AppFolders::SetPersistent(dataDir);
    gm::WallClock::SetZone(60);
    gm::WallClock::StartAt(kStart);
    auto& store = gm::PreferenceStore::Instance();
    store.SetInt("object_id", -1);
    store.SetInt("game_count", 3);
    if (consent) {
      store.SetString(DataKeys::NotificationConsentHandled, "True");
      store.SetString(DataKeys::NotificationConsentAccepted, *consent ? "True" : "False");
    }
    gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
    engine->Run(90);
    ASSERT_TRUE(DailyQuests::Instance());
    ASSERT_EQ(DailyQuests::Instance()->selectedQuests().size(), 3u);
  }
  void End() {
    if (!engine) return;
    engine.reset();
    gm::PreferenceStore::Close();
    std::filesystem::remove_all(dataDir);
  }
  // Finishes the day's quests [0, n) and opens the window on them through the HUD's quests button.
  void FinishAndOpen(size_t n) {
    DailyQuests* daily = DailyQuests::Instance();
    for (size_t i = 0; i < n; ++i) {
      Quest* q = daily->selectedQuests()[i];
      q->MakeProgress(q->objective() - q->progress());
    }
    daily->ShowWindow();
    engine->Run(30);
    ASSERT_TRUE(Shown("dailyQuestsWindow"));
  }
  bool Shown(const std::string& element) { return gm::UiEvents::FindElement(element) != nullptr; }
  bool Click(const std::string& name) {
    if (!gm::UiEvents::ClickByName(name)) return false;
    engine->Run(2);
    return true;
  }
  std::optional<gm::LocalNotifications::TimePoint> Fire() {
    for (const auto& e : gm::LocalNotifications::Get().pending())
      if (e.id == id) return e.notification.fireTime;
    return std::nullopt;
  }

  std::unique_ptr<gm::Engine> engine;
  std::filesystem::path dataDir;
  int id = 0;
};

// Either claim (a card's, or the window's for everything) sends the reminder a moment after the tap, even
// when the window is closed at once; with consent it is scheduled for the next morning, without an answer
// the consent window opens instead, and a refusal schedules nothing.
TEST_F(DailyQuestsReminderTest, AClaimSendsTheQuestsReminderOnlyWithConsent) {
  struct Case {
    const char* name;
    std::optional<bool> consent;
    const char* claim;  // the button tapped
    bool closeAtOnce;   // the window's close button right after the tap
    bool scheduled, consentWindow;
  } cases[] = {
      {"card, consent given", true, "questDisplay0/claimButton", false, true, false},
      {"window, consent given", true, "claimArea/claimButton", false, true, false},
      {"card, closed at once", true, "questDisplay0/claimButton", true, true, false},
      {"window, closed at once", true, "claimArea/claimButton", true, true, false},
      {"card, never asked", std::nullopt, "questDisplay0/claimButton", false, false, true},
      {"window, never asked", std::nullopt, "claimArea/claimButton", false, false, true},
      {"card, refused", false, "questDisplay0/claimButton", false, false, false},
      {"window, refused", false, "claimArea/claimButton", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Begin(c.consent);
    FinishAndOpen(1);
    EXPECT_FALSE(Fire()) << "nothing before the claim";
    ASSERT_TRUE(Click(c.claim));
    if (c.closeAtOnce) {
      ASSERT_TRUE(Click("dailyQuestsWindow/closeButton"));
    } else {
      EXPECT_FALSE(Fire()) << "sent a moment after the tap, not with it";
    }
    engine->Run(60);
    EXPECT_EQ(Fire().has_value(), c.scheduled);
    if (c.scheduled) {
      EXPECT_EQ(Fire(), kNextMorning);
    }
    EXPECT_EQ(Shown("notificationsConsentWindow"), c.consentWindow);
  }
}

// Agreed in the window that the first claim opened, the next claim schedules; a claim after that keeps the
// pending reminder's time.
TEST_F(DailyQuestsReminderTest, TheConsentAskedForByAClaimGovernsTheNextOnes) {
  Begin(std::nullopt);
  FinishAndOpen(3);
  ASSERT_TRUE(Click("questDisplay0/claimButton"));
  engine->Run(60);
  ASSERT_TRUE(Shown("notificationsConsentWindow"));
  EXPECT_FALSE(Fire());
  ASSERT_TRUE(Click("notificationsConsentAccept"));
  engine->Run(30);
  EXPECT_FALSE(Fire()) << "accepting schedules the standing reminders, not this one";
  ASSERT_TRUE(Click("questDisplay1/claimButton"));
  engine->Run(60);
  ASSERT_EQ(Fire(), kNextMorning);
  // An hour later the rest is claimed with the window's button: the pending reminder is not moved.
  gm::WallClock::StartAt(kStart + 1h);
  ASSERT_TRUE(Click("claimArea/claimButton"));
  engine->Run(60);
  EXPECT_EQ(Fire(), kNextMorning);
  EXPECT_EQ(gm::LocalNotifications::Get().CheckScheduleStatus(id), Status::Scheduled);
}

}  // namespace
}  // namespace Gearmend::test
