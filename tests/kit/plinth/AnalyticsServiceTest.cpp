// The analytics and crash-report services over the desktop natives and the backend's persistent queue,
// gated on the analytics consent.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/support/TempDir.h"
#include "kit/plinth/AdsFixture.h"
#include "kit/plinth/AndroidFirebaseService.h"
#include "kit/plinth/IFirebaseCrashlyticsService.h"
#include "kit/plinth/IFirebaseService.h"
#include "platform/android/NativeThread.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/sdk/AnalyticsBackend.h"
#include "support/KitRun.h"

namespace Tarnwick {
namespace {

using gm::AnalyticsBackend;
using gm::testing::KitRun;
using Halvix::Core;
using Halvix::Firebase::IFirebaseCrashlyticsService;
using Halvix::Firebase::IFirebaseService;
using test::FakeConsent;

// name of every queued record of a kind, in order.
std::vector<std::string> Queued(const std::string& kind) {
  std::vector<std::string> out;
  for (const auto& r : AnalyticsBackend::Get().Queued())
    if (r.kind == kind) out.push_back(r.name);
  return out;
}

class AnalyticsService : public ::testing::Test {
 protected:
  // The natives' thread finishes what the runs gave it before the process ends and its statics go.
  void TearDown() override {
    gm::android::NativeThread::Drain();
    ConsentLink::Set(nullptr);
  }
  // Creating the run's engine cleared the facade's consent link: the fake goes in after it.
  void Begin(KitRun& run) {
    ConsentLink::Set(consent_);
    ASSERT_TRUE(run.Start());
    analytics_ = Core::GetService<IFirebaseService>();
    crash_ = Core::GetService<IFirebaseCrashlyticsService>();
    ASSERT_TRUE(analytics_ && crash_);
  }
  TempDir data_;
  std::shared_ptr<FakeConsent> consent_ = std::make_shared<FakeConsent>();
  std::shared_ptr<IFirebaseService> analytics_;
  std::shared_ptr<IFirebaseCrashlyticsService> crash_;
};

TEST_F(AnalyticsService, NothingIsQueuedBeforeTheGrantADenialStopsCollectionAndNoTabletGoesOncePerInstall) {
  const std::string tracked = Halvix::Firebase::Android::AndroidFirebaseService::TrackedKey("no_tablet");
  {
    KitRun run(data_.path());
    Begin(run);
    analytics_->LogEvent("before", {{"x", 1}});
    analytics_->LogEventOnce("no_tablet");
    analytics_->SetUserPropertyString("ad_network", "organic");
    crash_->SetCustomKey("Plinth Version", "1.43.0");
    crash_->LogMessage("before");
    EXPECT_TRUE(AnalyticsBackend::Get().Queued().empty());
    EXPECT_FALSE(gm::PreferenceStore::Instance().HasKey(tracked));

    consent_->Answer(ConsentLink::Analytics, ConsentLink::Granted);
    // The once-only event asked for before the answer goes now; what was held (property, key) goes with it.
    EXPECT_EQ(Queued("event"), std::vector<std::string>{"no_tablet"});
    EXPECT_EQ(Queued("user_property"), std::vector<std::string>{"ad_network"});
    EXPECT_EQ(Queued("custom_key"), std::vector<std::string>{"Plinth Version"});
    EXPECT_TRUE(Queued("log").empty());
    EXPECT_EQ(gm::PreferenceStore::Instance().GetInt(tracked), 1);
    analytics_->LogEventOnce("no_tablet");
    analytics_->LogEvent("after", {{"level_id", std::string("1")}, {"f", 0.5f}, {"none", {}}});
    crash_->LogException(std::runtime_error("boom"));
    EXPECT_EQ(Queued("event"), (std::vector<std::string>{"no_tablet", "after"}));
    EXPECT_EQ(Queued("exception").size(), 1u);
    const auto records = AnalyticsBackend::Get().Queued();
    auto after = std::find_if(records.begin(), records.end(), [](auto& r) { return r.name == "after"; });
    ASSERT_NE(after, records.end());
    EXPECT_EQ(after->value, (gm::Json{{"level_id", "1"}, {"f", 0.5}, {"none", ""}}));

    consent_->Answer(ConsentLink::Analytics, ConsentLink::Denied);
    analytics_->LogEvent("denied");
    crash_->SetCustomKey("denied", 1);
    crash_->LogMessage("denied");
    EXPECT_FALSE(AnalyticsBackend::Get().Collecting(AnalyticsBackend::Source::Analytics));
    EXPECT_FALSE(AnalyticsBackend::Get().Collecting(AnalyticsBackend::Source::Crash));
    EXPECT_EQ(Queued("event"), (std::vector<std::string>{"no_tablet", "after"}));
    EXPECT_EQ(Queued("custom_key"), std::vector<std::string>{"Plinth Version"});
  }
  {
    // The next run of the same installation: the queue is still there, "no_tablet" is not sent again.
    consent_->status[ConsentLink::Analytics] = ConsentLink::Granted;
    KitRun run(data_.path());
    Begin(run);
    EXPECT_EQ(Queued("event"), (std::vector<std::string>{"no_tablet", "after"}));
    analytics_->LogEventOnce("no_tablet");
    analytics_->LogEventOnce("first_purchase");
    EXPECT_EQ(Queued("event"), (std::vector<std::string>{"no_tablet", "after", "first_purchase"}));
  }
}

TEST_F(AnalyticsService, TheAppInstanceIdArrivesFromTheNativeAndStaysTheSameAcrossRuns) {
  std::string first;
  for (int i = 0; i < 2; ++i) {
    KitRun run(data_.path());
    Begin(run);
    ASSERT_TRUE(run.StepUntil([&] { return !analytics_->AppInstanceId().empty(); }, 1));
    if (i == 0) first = analytics_->AppInstanceId();
    EXPECT_EQ(analytics_->AppInstanceId(), first);
    EXPECT_EQ(first.size(), 32u);
  }
}

}  // namespace
}  // namespace Tarnwick
