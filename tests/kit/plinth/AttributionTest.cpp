// Install attribution and the kit's ad analytics as the facade runs them over the kit's services: the
// conversion data (organic, a campaign, late, never) and its user properties, the 10-second time-out, the
// additional data, the tablet test and the ad reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/support/ConsoleCapture.h"
#include "kit/halvix/core/support/TempDir.h"
#include "kit/plinth/AdsFixture.h"
#include "kit/plinth/AnalyticsTracker.h"
#include "kit/plinth/AppsFlyerProvider.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/PlinthCoreModules.h"
#include "kit/plinth/RevenueAnalytics.h"
#include "platform/android/NativeThread.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/sdk/AnalyticsBackend.h"
#include "platform/sdk/AttributionSdk.h"
#include "platform/settings/Settings.h"
#include "support/KitRun.h"
#include "support/LoopbackHttpServer.h"

namespace Tarnwick {
namespace {

using gm::AnalyticsBackend;
using gm::testing::KitRun;
using test::FakeConsent;

// Values of the queued records of a kind and name, in order.
std::vector<gm::Json> Values(const std::string& kind, const std::string& name) {
  // A snapshot of what the backend holds at this moment; records queued later need another call.
  std::vector<gm::Json> out;
  for (const auto& r : AnalyticsBackend::Get().Queued())
    if (r.kind == kind && r.name == name) out.push_back(r.value);
  return out;
}
std::vector<std::string> Texts(const std::string& kind, const std::string& name) {
  std::vector<std::string> out;
  // Strings are taken bare, because dump() would put quotes around them and "organic" would no
  // longer compare equal. Other values are compared as their JSON text.
  for (const auto& v : Values(kind, name)) out.push_back(v.is_string() ? v.get<std::string>() : v.dump());
  return out;
}

// The packaged local configuration (with its developer key), the kit's services and a consent the test sets.
class Attribution : public ::testing::Test {
 protected:
  // The run must exist already, and its natives, settings and attribution answer must be set
  // before this call, since it takes the facade all the way through its start.
  void Start(KitRun& run, int analytics = ConsentLink::Granted) {
    consent_->status[ConsentLink::Analytics] = analytics;
    consent_->status[ConsentLink::PrivacyPolicy] = ConsentLink::Granted;
    // Set after the run is created, because creating its engine clears the link, and before the
    // facade starts, so that the facade finds these statuses.
    ConsentLink::Set(consent_);
    ASSERT_TRUE(run.Start());
    // Subscribed ahead of StartPlinth so that no conversion data can pass unseen.
    Plinth::ReceivedConversionData.Subscribe([this](const auto& data) { facadeData_.push_back(data); });
    Plinth::StartPlinth();
  }
  // The natives' thread finishes what the runs gave it before the process ends and its statics go.
  void TearDown() override {
    gm::android::NativeThread::Drain();
    ConsentLink::Set(nullptr);
  }

  TempDir data_;
  std::shared_ptr<FakeConsent> consent_ = std::make_shared<FakeConsent>();
  std::vector<std::map<std::string, std::string>> facadeData_;
};

// The late case shows both halves: at 10 s the time-out raises the event with "unknown", and at 12
// s the real answer raises it again with "organic". That gives two events and two "ad_network"
// values, while HasConversionData holds from 10 s on.
TEST_F(Attribution, ConversionDataSetsTheUserPropertiesAndAMissingAnswerTimesOutAfterTenSeconds) {
  struct Case {
    const char* name;
    bool campaign;
    double delay;
    bool answer;
    std::vector<std::string> adNetwork;  // the "ad_network" values in order
    std::vector<std::string> campaignProperty;
    const char* adSource;  // "PLINTH_ad_source", "" when never written
    int raised;            // ReceivedConversionData raised by the provider
    double answeredAt;     // seconds after the start when HasConversionData holds
  } cases[] = {
      {"organic", false, 1.0, true, {"organic"}, {}, "organic", 1, 1.0},
      {"campaign", true, 2.0, true, {"fb_ads"}, {"spring_sale"}, "fb_ads", 1, 2.0},
      {"never", false, 1.0, false, {"unknown"}, {}, "", 1, 10.0},
      {"late, after the time-out", false, 12.0, true, {"unknown", "organic"}, {}, "organic", 2, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for each case, so neither the stored ad source nor the persistent queue of the
    // case before can satisfy this one.
    TempDir data;
    KitRun run(data.path());
    gm::AttributionSdk::Config config;
    config.campaign = c.campaign;
    config.mediaSource = "fb_ads";
    config.campaignName = "spring_sale";
    config.delaySeconds = c.delay;
    config.answer = c.answer;
    // Configured before Start, so the answer and its delay are in place when attribution begins.
    gm::AttributionSdk::Get().Configure(config);
    Start(run);
    AppsFlyerProvider* provider = Plinth::AppsFlyer();
    ASSERT_TRUE(provider);
    int raised = 0;
    provider->ReceivedConversionData.Subscribe([&] { ++raised; });
    const double started = run.Now();
    // The predicate never holds, so the call runs its full time. The check brackets the expected
    // moment by 0.2 s on either side: for "organic", no data at 0.8 s and data at 1.2 s.
    run.StepUntil([&] { return false; }, c.answeredAt - 0.2);
    EXPECT_FALSE(provider->HasConversionData());
    run.StepUntil([&] { return false; }, 0.4);
    EXPECT_TRUE(provider->HasConversionData());
    // Runs on to 13 s after the start in every case, past the late answer at 12 s, so the counts
    // below also prove that no further event came.
    run.StepUntil([&] { return false; }, 13.0 - (run.Now() - started));
    EXPECT_EQ(raised, c.raised);
    EXPECT_EQ(Texts("user_property", "ad_network"), c.adNetwork);
    EXPECT_EQ(Texts("user_property", "campaign"), c.campaignProperty);
    EXPECT_EQ(gm::PreferenceStore::Instance().GetString(AppsFlyerProvider::AdSourceKey), c.adSource);
    // The facade passes on the data it holds; a failure or time-out holds none.
    EXPECT_EQ(facadeData_.size(), c.answer ? 1u : 0u);
    if (!facadeData_.empty()) {
      EXPECT_EQ(facadeData_[0].at("af_status"), c.campaign ? "Non-organic" : "Organic");
    }
    // The list belongs to the fixture and outlives the case; left filled, it would spoil the next
    // case's count.
    facadeData_.clear();
  }
}

TEST_F(Attribution, TheSdkStartsWithTheKeyAndTheAppInstanceIdAndGetsTheKitsAdditionalData) {
  KitRun run(data_.path());
  Start(run);
  // The SDK's start is awaited for up to a second, as the values below are read from a started
  // SDK.
  ASSERT_TRUE(run.StepUntil([] { return gm::AttributionSdk::Get().started(); }, 1));
  gm::AttributionSdk& sdk = gm::AttributionSdk::Get();
  EXPECT_TRUE(sdk.devKeyGiven());
  EXPECT_TRUE(sdk.adRevenueStarted());
  ASSERT_FALSE(sdk.additionalData().empty());
  // The latest set handed over is the one checked, however many came before it.
  const auto& additional = sdk.additionalData().back();
  EXPECT_EQ(additional.at("plinth"), "1.43.0 IS");
  EXPECT_EQ(additional.at("cp"), PlinthCoreModules::VersionOf(PlinthCoreModules::CrossPromotion) + "," +
                                     PlinthCoreModules::VersionOf(PlinthCoreModules::QuollConnector));
  EXPECT_EQ(additional.at("ads"), PlinthCoreModules::VersionOf(PlinthCoreModules::Advertisements));
  EXPECT_FALSE(additional.at("med").empty());
  // Impression records carry the SDK's device id.
  EXPECT_FALSE(sdk.GetAppsFlyerId().empty());
  EXPECT_EQ(RevenueAnalytics::AttributionId(), sdk.GetAppsFlyerId());
  // The key never shows in the report.
  EXPECT_EQ(sdk.Report().dump().find("sampleDevKey"), std::string::npos);
  // The crash reports got the kit's keys at the core's start.
  const auto version = Values("custom_key", "Plinth Version");
  // One record exactly: the key is reported once in the run, not repeated.
  ASSERT_EQ(version.size(), 1u);
  EXPECT_EQ(version[0], "1.43.0");
  EXPECT_EQ(Values("custom_key", "Product Name").size(), 1u);
}

TEST_F(Attribution, AttributionWaitsForTheAnalyticsConsentEitherAnswerStartsIt) {
  // A denial is an answer too: it lets attribution start, and only the reporting of its results is
  // held back.
  for (int answer : {ConsentLink::Granted, ConsentLink::Denied}) {
    TempDir data;
    KitRun run(data.path());
    Start(run, ConsentLink::Unknown);
    // Several frames pass without an answer, so the check below shows that attribution is waiting
    // and not merely a frame behind.
    run.Frames(5);
    EXPECT_FALSE(Plinth::AttributionStarted());
    consent_->Answer(ConsentLink::Analytics, answer);
    // No frame runs after the answer, so attribution has to start within the consent event itself.
    EXPECT_TRUE(Plinth::AttributionStarted());
    // Denied: the properties reach no queue.
    run.StepUntil([] { return Plinth::AppsFlyer()->HasConversionData(); }, 2);
    // The wait above gives the conversion data time to arrive, so the zero after a denial is not
    // just an early look at the queue.
    EXPECT_EQ(Values("user_property", "ad_network").size(), answer == ConsentLink::Granted ? 1u : 0u);
  }
}

// The expected sizes are diagonals in inches, from pixels divided by density on each axis.
// 1200x1920 at 200 is 6 by 9.6, about 11.3; 800x1280 at 240 is 3.3 by 5.3, about 6.3. The cases
// place the limit between those two without fixing it, and one unusable density is enough for "no
// tablet".
TEST(AnalyticsTrackerTablet, TheDiagonalDecidesAndADensityOfZeroOrLessIsNoTablet) {
  struct Case {
    int w, h;
    double xdpi, ydpi;
    bool tablet;
  } cases[] = {
      {1080, 1920, 420, 420, false},  // a 5.2" phone
      {1536, 2048, 160, 160, true},   // a 16" tablet
      {1200, 1920, 200, 200, true},   // 11.3"
      {800, 1280, 240, 240, false},   // 6.3"
      {1080, 1920, 0, 0, false},      // unreadable
      {1080, 1920, -5, 420, false},  {1080, 1920, 420, 0, false}, {0, 0, 160, 160, false},
  };
  // IsTablet depends on its arguments alone here, so this test needs neither the fixture nor a
  // run.
  for (const auto& c : cases)
    EXPECT_EQ(AnalyticsTracker::IsTablet(c.w, c.h, c.xdpi, c.ydpi), c.tablet)
        << c.w << "x" << c.h << " " << c.xdpi;
}

TEST_F(Attribution, NoTabletGoesOnceAfterTheGrantOnPhonesAndUnreadableDisplaysNeverOnTablets) {
  struct Case {
    const char* name;
    double dpi;
    size_t sent;
  } cases[] = {{"phone", 420, 1}, {"tablet", 160, 0}, {"unreadable", 0, 1}};
  // An unreadable density counts as no tablet, so that case sends the event just as the phone
  // does.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir data;
    // Both runs share the folder made above, which makes them two starts of one installation.
    for (int runs = 0; runs < 2; ++runs) {
      KitRun run(data.path());
      // Set between creating the run and starting it, so the density is in place before the facade
      // can measure the display.
      run.Natives().display.xdpi = run.Natives().display.ydpi = c.dpi;
      // The first run starts unanswered, to show the event being held until the grant; the second
      // starts with the consent already given.
      Start(run, runs == 0 ? ConsentLink::Unknown : ConsentLink::Granted);
      run.Frames(3);
      if (runs == 0) {
        EXPECT_TRUE(Values("event", "no_tablet").empty());
        consent_->Answer(ConsentLink::Analytics, ConsentLink::Granted);
      }
      // The queue persists across runs, so the second run still sees the first run's record. A
      // count of 1 there means nothing was added, and a tablet stays at 0 in both.
      run.Frames(3);
      // Once in the installation's life: the second run adds none.
      EXPECT_EQ(Values("event", "no_tablet").size(), c.sent);
    }
  }
}

TEST_F(Attribution, AdReportsLeaveBannersOutAndAFailureIsReportedOnlyWhenTheProbeAnswers) {
  gm::test::LoopbackHttpServer probe;
  probe.server().Get("/generate_204",
                     [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
  probe.Start();
  // Only the online pass points the connectivity probe at the loopback server; the other expects
  // the probe to go unanswered.
  for (bool online : {false, true}) {
    SCOPED_TRACE(online ? "online" : "offline");
    TempDir data;
    KitRun run(data.path());
    if (online) {
      std::string error;
      ASSERT_TRUE(gm::Settings::LoadText(
          R"({"servers": {"connectivity_probe": ")" + probe.Url("/generate_204") + R"("}})", error))
          << error;
    }
    // A new capture for each pass, opened before the start, so a warning from the offline pass
    // cannot end the online pass's wait.
    ConsoleCapture console;
    Start(run);
    AnalyticsTracker* t = Plinth::Tracker();
    ASSERT_TRUE(t);
    // Display, fill and failure are each tried for a banner, and none of the three may appear in
    // the lists below.
    t->TrackDisplay(AdType::banner, "");
    t->TrackFill(AdType::banner);
    t->TrackAdFail(AdType::banner, "");
    // A rewarded display is reported twice, as "ad" and as "ad_video"; the interstitial gives "ad"
    // alone.
    t->TrackDisplay(AdType::rewarded, "double_reward");
    t->TrackDisplay(AdType::interstitial, "sale");
    t->TrackFill(AdType::interstitial);
    Plinth::TrackNoRewardedVideo("offers");
    EXPECT_EQ(Values("event", "ad"),
              (std::vector<gm::Json>{{{"ad_type", "rewarded"}, {"ad_location", "double_reward"}},
                                     {{"ad_type", "interstitial"}, {"ad_location", "sale"}}}));
    EXPECT_EQ(Values("event", "ad_video"), (std::vector<gm::Json>{{{"ad_location", "double_reward"}}}));
    EXPECT_EQ(Values("event", "ad_fill"), (std::vector<gm::Json>{{{"ad_type", "interstitial"}}}));
    // A failure is reported only once the probe has been decided, so either outcome ends the wait:
    // the queued event or the no-internet warning. The branches below then check that it was the
    // right one.
    run.StepUntil(
        [&] {
          return !Values("event", "ad_fail").empty() ||
                 console.Contains(gm::LogLevel::Warning, AnalyticsTracker::NoInternet);
        },
        3);
    if (online) {
      // The whole list is compared, so the banner failure tracked earlier must not show up beside
      // the "offers" one.
      EXPECT_EQ(Values("event", "ad_fail"),
                (std::vector<gm::Json>{{{"ad_type", "rewarded"}, {"ad_location", "offers"}}}));
    } else {
      EXPECT_TRUE(Values("event", "ad_fail").empty());
      EXPECT_TRUE(console.Contains(gm::LogLevel::Warning, AnalyticsTracker::NoInternet));
    }
  }
}

}  // namespace
}  // namespace Tarnwick
