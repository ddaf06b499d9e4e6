// The revenue side through the kit's real analytics and crash-report services and their backend: the
// lifetime revenue floors go out once each in the life of the installation, the tester panel's test event
// carries its typed values, and its crash test records an exception while the game goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/halvix/core/support/TempDir.h"
#include "kit/plinth/AdImpressionTracker.h"
#include "kit/plinth/AdsFixture.h"
#include "kit/plinth/TesterGUI.h"
#include "platform/core/SceneObject.h"
#include "platform/sdk/AnalyticsBackend.h"
#include "support/KitRun.h"

namespace Tarnwick {
namespace {

using gm::AnalyticsBackend;
using gm::testing::KitRun;

std::vector<std::string> QueuedEvents() {
  std::vector<std::string> out;
  for (const auto& r : AnalyticsBackend::Get().Queued())
    if (r.kind == "event") out.push_back(r.name);
  return out;
}

class RevenueServices : public ::testing::Test {
 protected:
  void TearDown() override { ConsentLink::Set(nullptr); }
  void Begin(KitRun& run) {
    consent_->status[ConsentLink::Analytics] = ConsentLink::Granted;
    ConsentLink::Set(consent_);
    ASSERT_TRUE(run.Start());
  }
  template <class T>
  static T& Make(const char* name) {
    return *gm::SceneObject::Create(name)->AddComponent<T>();
  }
  TempDir data_;
  std::shared_ptr<test::FakeConsent> consent_ = std::make_shared<test::FakeConsent>();
};

TEST_F(RevenueServices, EachRevenueFloorIsSentOnceInTheLifeOfTheInstallation) {
  gm::Json record = {{"adUnit", "rewarded_video"}};
  {
    KitRun run(data_.path());
    Begin(run);
    auto& tracker = Make<AdImpressionTracker>("AdImpressionTracker");
    tracker.Initialize();
    for (double revenue : {0.05, 0.2, 0.2}) tracker.TrackImpression(&record, "IronSource", revenue);
    EXPECT_EQ(QueuedEvents(), (std::vector<std::string>{"ad_revenue_over_0_1", "ad_revenue_over_0_2",
                                                        "ad_revenue_over_0_3", "ad_revenue_over_0_4"}));
  }
  {
    // The next run walks the floors from the first again; only the new one goes out.
    KitRun run(data_.path());
    Begin(run);
    auto& tracker = Make<AdImpressionTracker>("AdImpressionTracker");
    tracker.Initialize();
    EXPECT_NEAR(tracker.lifetimeRevenue(), 0.45, 1e-9);
    tracker.TrackImpression(&record, "IronSource", 0.1);
    EXPECT_EQ(tracker.actualFloor(), 5);
    EXPECT_EQ(QueuedEvents(),
              (std::vector<std::string>{"ad_revenue_over_0_1", "ad_revenue_over_0_2", "ad_revenue_over_0_3",
                                        "ad_revenue_over_0_4", "ad_revenue_over_0_5"}));
  }
}

TEST_F(RevenueServices, TheTesterPanelLogsItsTestEventAndRecordsACrashTest) {
  KitRun run(data_.path());
  Begin(run);
  auto& overlay = Make<TesterGUI>("TesterGUI");
  run.Frames(1);
  ASSERT_TRUE(overlay.Press("Firebase Log Event"));
  ASSERT_TRUE(overlay.Press("CRASH TEST"));
  run.Frames(1);
  bool event = false, exception = false;
  for (const auto& r : AnalyticsBackend::Get().Queued()) {
    if (r.kind == "event" && r.name == "testEvent") {
      event = true;
      EXPECT_EQ(r.value, (gm::Json{{"keyA", 1.0}, {"keyB", "val2"}, {"keyC", 15}}));
    }
    exception |= r.kind == "exception";
  }
  EXPECT_TRUE(event);
  EXPECT_TRUE(exception);
}

}  // namespace
}  // namespace Tarnwick
