// The daily cars in the real car shop over the real garage at 1080x1920: what each card shows in each state
// (left as pictures under test-output/screens), the countdown in total hours, one subscription however often
// the shop opens, the reminder asked for before the car is ready, and the free take that starts the next one.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "content/UiKit.h"
#include "game/core/Config.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "game/daily/DailyCarData.h"
#include "game/daily/DailyCars.h"
#include "game/daily/DailyObject.h"
#include "game/daily/DailyObjectButton.h"
#include "game/screens/ObjectsShop.h"
#include "platform/core/SceneObject.h"
#include "platform/core/WallClock.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneManager.h"
#include "platform/sdk/LocalNotifications.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/UiEvents.h"
#include "support/GameModules.h"
#include "support/PictureKit.h"

namespace Gearmend::test {
namespace {

using namespace std::chrono_literals;
using gm::content::UiKit;

// 2026-12-24 18:00 local, zone +01:00.
const gm::WallClock::TimePoint kStart = std::chrono::sys_days{std::chrono::year{2026} / 12 / 24} + 17h;
// The catalogue's daily exclusives: hauler (car 3) then spider (car 5).
constexpr const char* kHauler = "daily_car_hauler";
constexpr const char* kSpider = "daily_car_spider";

class DailyCarsShopTest : public PictureFixture {
 protected:
  void SetUp() override {
    RegisterGameModules();
    StartEngine("gm-daily-shop");
    gm::WallClock::SetZone(60);
    gm::WallClock::StartAt(kStart);
  }
  // A car's countdown as an earlier run left it: ends `left` from now, ready or not.
  static void Stored(const char* data, std::optional<std::chrono::seconds> left, bool available) {
    auto& store = gm::PreferenceStore::Instance();
    store.SetString(std::string(DailyCarData::UnlockingPrefix) + data, left ? "True" : "False");
    store.SetString(std::string(DailyCarData::AvailabilityPrefix) + data, available ? "True" : "False");
    if (left)
      store.SetString(std::string(DailyCarData::UnlockTimePrefix) + data,
                      gm::WallClock::ToLocal(kStart + *left).ToIso());
  }
  // The main scene after a sale (no car in the garage): the car shop opens.
  void Start(int coins) {
    auto& store = gm::PreferenceStore::Instance();
    store.SetInt("object_id", -1);
    store.SetInt("game_count", 3);
    store.SetInt("coins", coins);
    gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
    engine->Run(90);
    gm::SceneObject* o = gm::UiEvents::FindElement("objectsShop");
    ASSERT_TRUE(o);
    shop = o->GetComponent<ObjectsShop>();
    ASSERT_TRUE(shop);
  }
  // Scrolls the list so the daily cars (3 to 5) are in view.
  void ShowDailyCars() {
    shop->EndFocus();
    gm::SceneObject* view = gm::UiEvents::FindElement("objectsShop/scroller");
    ASSERT_TRUE(view);
    view->GetComponent<gm::ScrollView>()->SetVerticalNormalizedPosition(1 - 3.0f / 9);
    engine->Run(3);
  }
  DailyObjectButton* Button(int car) {
    gm::SceneObject* o = gm::UiEvents::FindElement("car_" + std::to_string(car));
    return o ? o->GetComponent<DailyObjectButton>() : nullptr;
  }
  bool Shown(const std::string& element) { return gm::UiEvents::FindElement(element) != nullptr; }
  std::string Text(const std::string& element) {
    gm::SceneObject* o = gm::UiEvents::FindElement(element);
    gm::Label* l = o ? o->GetComponent<gm::Label>() : nullptr;
    return l ? l->text() : std::string("(none)");
  }
  bool Click(const std::string& name) {
    if (!gm::UiEvents::ClickByName(name)) return false;
    engine->Run(2);
    return true;
  }

  ObjectsShop* shop = nullptr;
};

// Counting down with more than a day left (the countdown in total hours), and the next car still locked:
// mystery pictures, no name, the countdown and the "DAILY EXCLUSIVE" label; a second later the countdown
// moved on.
TEST_F(DailyCarsShopTest, TheDailyCarsScreenWhileTheyWait) {
  Stored(kHauler, 30h, false);
  Start(2000);
  ShowDailyCars();
  ASSERT_TRUE(Button(3));
  ASSERT_TRUE(Button(5));
  EXPECT_EQ(Button(4), nullptr) << "an ordinary car has the ordinary button";
  auto shot = Picture("daily_cars.png");
  ASSERT_TRUE(shot);
  for (const char* e :
       {"car_3/mysteryIcon", "car_3/waiting", "car_5/mysteryIcon", "car_5/dailyExclusiveLabel"})
    EXPECT_TRUE(Shown(e)) << e;
  for (const char* e :
       {"car_3/availableFree", "car_3/available", "car_3/ads", "car_3/unavailable", "car_3/icon",
        "car_3/nameLabel", "car_3/dailyExclusiveLabel", "car_5/waiting", "car_5/availableFree"})
    EXPECT_FALSE(Shown(e)) << e;
  const std::string waiting = Text("car_3/waiting");
  EXPECT_TRUE(waiting == "AVAILABLE IN 29:59:59" || waiting == "AVAILABLE IN 29:59:58") << waiting;
  engine->Run(60);
  EXPECT_NE(Text("car_3/waiting"), waiting);
  EXPECT_EQ(Text("car_3/waiting").rfind("AVAILABLE IN 29:59:", 0), 0u) << Text("car_3/waiting");
  // The ordinary car between them keeps its look.
  EXPECT_TRUE(Shown("car_4/unavailable") || Shown("car_4/ads"));
}

// Ready: the free offer in the going-on colour; taken, the car loads as a free try, the next daily car
// starts its countdown and the reminder for it is scheduled (the player agreed to reminders).
TEST_F(DailyCarsShopTest, AReadyCarIsTakenForFreeAndTheNextStarts) {
  Stored(kHauler, -1h, true);
  gm::PreferenceStore::Instance().SetString("notification_consent_handled", "True");
  gm::PreferenceStore::Instance().SetString("notification_consent_accepted", "True");
  Start(100);
  ShowDailyCars();
  auto shot = Picture("daily_cars_ready.png");
  ASSERT_TRUE(shot);
  ASSERT_TRUE(Shown("car_3/availableFree"));
  EXPECT_FALSE(Shown("car_3/mysteryIcon"));
  EXPECT_TRUE(Near(At(*shot, "car_3/availableFree", -100), UiKit::Primary().face));
  const int coins = Manager::Coins().Value();
  ASSERT_TRUE(Click("car_3/availableFree"));
  // A second tap while the cover fades buys nothing more.
  gm::UiEvents::ClickByName("car_3/availableFree");
  engine->Run(120);
  EXPECT_EQ(Manager::ObjectId().Value(), 3);
  EXPECT_TRUE(Manager::FreeTry().Value());
  EXPECT_EQ(Manager::Coins().Value(), coins);
  auto hauler = gm::Resources::Load<DailyCarData>(kHauler);
  auto spider = gm::Resources::Load<DailyCarData>(kSpider);
  EXPECT_TRUE(hauler->available());
  EXPECT_FALSE(hauler->isUnlocking());
  ASSERT_TRUE(spider->isUnlocking());
  EXPECT_GT(spider->UnlockTime(), kStart + 23h);
  EXPECT_LE(spider->UnlockTime(), kStart + 23h + 5s);
  auto& device = gm::LocalNotifications::Get();
  EXPECT_EQ(device.CheckScheduleStatus(201), gm::LocalNotifications::Status::Scheduled);
  EXPECT_EQ(device.CheckScheduleStatus(200), gm::LocalNotifications::Status::Unknown);
}

// Tapped before it is ready, the car asks for a reminder: the first time the consent window opens; agreed,
// the reminder fires when the car is ready (its hours left, rounded up) and a second tap does not move it.
TEST_F(DailyCarsShopTest, TappingAWaitingCarAsksForAReminder) {
  Stored(kHauler, 5h + 30min, false);
  Start(2000);
  ShowDailyCars();
  auto& device = gm::LocalNotifications::Get();
  ASSERT_TRUE(Click("car_3"));
  engine->Run(30);
  EXPECT_TRUE(Shown("notificationsConsentWindow"));
  EXPECT_TRUE(device.pending().empty());
  ASSERT_TRUE(Click("notificationsConsentAccept"));
  ASSERT_TRUE(Click("car_3"));
  ASSERT_EQ(device.CheckScheduleStatus(200), gm::LocalNotifications::Status::Scheduled);
  gm::LocalNotifications::TimePoint fire{};
  for (const auto& e : device.pending())
    if (e.id == 200) fire = e.notification.fireTime;
  const auto now = std::chrono::floor<std::chrono::seconds>(gm::WallClock::Now());
  EXPECT_GE(fire, now + 6h - 2s);
  EXPECT_LE(fire, now + 6h + 2s);
  engine->Run(120);
  ASSERT_TRUE(Click("car_3"));
  for (const auto& e : device.pending())
    if (e.id == 200) {
      EXPECT_EQ(e.notification.fireTime, fire);
    }
  EXPECT_EQ(Manager::ObjectId().Value(), -1) << "nothing was bought";
}

// However often the shop opens, each daily card holds one subscription to its car's state and one to the
// tick, and none once the shop is gone.
TEST_F(DailyCarsShopTest, BindingOnEveryShowSubscribesOnce) {
  Stored(kHauler, 2h, false);
  Start(2000);
  auto hauler = gm::Resources::Load<DailyCarData>(kHauler);
  const size_t ticks = DailyObject::TimePassed.Count();
  ASSERT_EQ(hauler->StateChanged.Count(), 1u);
  for (int i = 0; i < 3; ++i) {
    shop->Hide(true);
    engine->Run(2);
    shop->Show({});
    engine->Run(30);
  }
  EXPECT_EQ(hauler->StateChanged.Count(), 1u);
  EXPECT_EQ(DailyObject::TimePassed.Count(), ticks);
  gm::SceneObject::Destroy(&shop->sceneObject());
  engine->Run(2);
  EXPECT_EQ(hauler->StateChanged.Count(), 0u);
  // The counting car's record and the counting routine are all that listen to the tick now.
  EXPECT_EQ(DailyObject::TimePassed.Count(), ticks - 1);
}

// After its first sale a daily car is an ordinary car: its price in coins, or a video when they fall short.
TEST_F(DailyCarsShopTest, AfterItsFirstSaleADailyCarIsBoughtForItsPrice) {
  Stored(kHauler, -1h, true);
  Start(2000);
  DailyObjectButton* b = Button(3);
  ASSERT_TRUE(b);
  ObjectData& hauler = Manager::Config()->objects[3];
  hauler.Attempt().SetValue(1);
  struct Case {
    int coins;
    bool available, ads;
  } cases[] = {{2000, true, false}, {1000, false, true}};
  for (const Case& c : cases) {
    Manager::Coins().SetValue(c.coins);
    b->Bind(hauler);
    engine->Run(1);
    EXPECT_EQ(Shown("car_3/available"), c.available) << c.coins;
    EXPECT_EQ(Shown("car_3/ads"), c.ads) << c.coins;
    EXPECT_FALSE(Shown("car_3/availableFree")) << c.coins;
    EXPECT_FALSE(Shown("car_3/mysteryIcon")) << c.coins;
  }
  EXPECT_EQ(ObjectsShop::GetButtonPath(hauler), ObjectsShop::CarButtonPath);
  Manager::Coins().SetValue(2000);
  b->Bind(hauler);
  b->Clicked();
  engine->Run(120);
  EXPECT_EQ(Manager::ObjectId().Value(), 3);
  EXPECT_EQ(Manager::Coins().Value(), 2000 - hauler.value);
}

}  // namespace
}  // namespace Gearmend::test
