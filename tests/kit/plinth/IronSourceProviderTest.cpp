/*
 * Checks how the provider turns the mediation SDK's events into its own events, preference counts
 * and log entries. A test that needs special SDK behaviour passes its settings to Mediation before
 * StartAds, then lets time pass with Seconds so that loads, shows and time-outs can run. The
 * results are read from the provider's events, from the SDK's own counters and from the stored
 * preferences, so a wrong call to the SDK shows up even when the events look right.
 */
#include "kit/plinth/IronSourceProvider.h"

#include <gtest/gtest.h>

#include "kit/plinth/AdsFixture.h"
#include "kit/plinth/AdsLog.h"
#include "kit/plinth/Plinth.h"
#include "platform/core/Console.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/sdk/SocialSdk.h"

namespace Tarnwick::test {
namespace {

class IronSourceProviderTest : public AdsFixture {
 protected:
  IronSourceProvider& Provider() {
    IronSourceProvider* p = Plinth::AdsProvider();
    EXPECT_NE(p, nullptr);
    return *p;
  }
  static int Pref(const char* key) { return gm::PreferenceStore::Instance().GetInt(key, 0); }
  // The handlers append to the fixture's outcomes in the order the events arrive, so comparing the
  // whole list also catches a second outcome for the same video. Call it once for each provider,
  // as another call would record every event twice.
  std::vector<std::string> Outcomes(IronSourceProvider& p) {
    std::vector<std::string> out;
    p.VideoSuccessEvent.Subscribe([this] { outcomes.push_back("success"); });
    p.VideoCanceledEvent.Subscribe([this] { outcomes.push_back("cancel"); });
    p.VideoFailEvent.Subscribe([this](std::string placement) { outcomes.push_back("fail " + placement); });
    return out;
  }
  std::vector<std::string> outcomes;
};

// The reward is decided one second after the close: a reward reported within it still counts.
TEST_F(IronSourceProviderTest, TheRewardIsDecidedOneSecondAfterTheClose) {
  // A negative rewardAfterClose means the reward comes before the close; only its sign counts, no
  // time is waited for it. Without a value no reward is raised at all.
  struct Case {
    const char* name;
    std::optional<double> rewardAfterClose;
    const char* outcome;
    int canceled;
  } cases[] = {{"reward before close", -0.1, "success", 0},
               {"reward half a second later", 0.5, "success", 0},
               {"reward too late", 1.5, "cancel", 1},
               {"no reward", std::nullopt, "cancel", 1}};
  for (const Case& c : cases) {
    // Each row needs a new provider and fresh preferences. The framework has already run SetUp
    // once before the body, so the loop starts by tearing that down.
    TearDown();
    SetUp();
    gm::MediationSettings s;
    s.callbacks = false;  // the test plays the SDK's callbacks itself
    Mediation(s);
    StartAds();
    Seconds(1);
    IronSourceProvider& p = Provider();
    // The fixture object is the same for all rows, so the outcomes of the row before are dropped
    // by hand.
    outcomes.clear();
    Outcomes(p);
    gm::MediationSdk& sdk = gm::MediationSdk::Get();
    ASSERT_TRUE(p.IsVideoAvailable("CONTINUE")) << c.name;
    p.ShowVideo("CONTINUE");
    EXPECT_TRUE(p.IsVideoShowed()) << c.name;
    EXPECT_EQ(Pref(IronSourceProvider::ShowedVideoKey), 1) << c.name;
    if (c.rewardAfterClose && *c.rewardAfterClose < 0) sdk.RewardedRewarded.Raise("coins");
    sdk.RewardedClosed.Raise();
    if (c.rewardAfterClose && *c.rewardAfterClose >= 0) {
      Seconds(*c.rewardAfterClose);
      sdk.RewardedRewarded.Raise("coins");
    }
    // Goes past the decision in every row. With the reward at 1.5 s the cancel has already fallen
    // at 1 s and the check comes at 3.5 s, so a success added by the late reward would be seen.
    Seconds(2);
    EXPECT_EQ(outcomes, std::vector<std::string>{c.outcome}) << c.name;
    EXPECT_EQ(Pref(IronSourceProvider::CanceledVideoKey), c.canceled) << c.name;
  }
}

TEST_F(IronSourceProviderTest, NoVideoFailsAtTheEndOfTheFrameNotInTheCall) {
  gm::MediationSettings s;
  // Only this placement is refused. CONTINUE is available at the same moment, which proves that a
  // video is loaded and that the answer depends on the placement.
  s.cappedPlacements = {"CAPPED"};
  Mediation(s);
  StartAds();
  Seconds(1);
  IronSourceProvider& p = Provider();
  Outcomes(p);
  ASSERT_TRUE(p.IsVideoAvailable("CONTINUE"));
  EXPECT_FALSE(p.IsVideoAvailable("CAPPED"));
  p.ShowVideo("CAPPED");
  EXPECT_TRUE(outcomes.empty());
  EXPECT_FALSE(p.IsVideoShowed());
  // One frame at 60 frames a second is enough for the postponed failure to arrive.
  Seconds(1.0 / 60);
  EXPECT_EQ(outcomes, std::vector<std::string>{"fail CAPPED"});
  EXPECT_EQ(Pref(IronSourceProvider::ShowedVideoKey), 0);
}

TEST_F(IronSourceProviderTest, AFailedShowTakesBackTheShowedCount) {
  gm::MediationSettings s;
  s.showFailureRate = 1;
  Mediation(s);
  StartAds();
  Seconds(1);
  IronSourceProvider& p = Provider();
  Outcomes(p);
  p.ShowVideo("GAMEOVER");
  Seconds(0.2);
  EXPECT_EQ(outcomes, std::vector<std::string>{"fail GAMEOVER"});
  // The count is raised by ShowVideo itself, before the SDK reports how the show went, so a
  // failure has to bring it back to 0.
  EXPECT_EQ(Pref(IronSourceProvider::ShowedVideoKey), 0);
  EXPECT_FALSE(p.IsVideoShowed());
}

// A lost close leaves the SDK's view gone: the video no longer counts as showing.
TEST_F(IronSourceProviderTest, AVideoWhoseViewClosedIsNotShowingEvenWithoutItsCallback) {
  gm::MediationSettings s;
  // With no callbacks the provider hears of no close, so the change from showing at 1 s to not
  // showing at 3 s can't come from an event.
  s.callbacks = false;
  Mediation(s);
  StartAds();
  Seconds(1);
  IronSourceProvider& p = Provider();
  p.ShowVideo("CONTINUE");
  Seconds(1);
  EXPECT_TRUE(p.IsVideoShowed());
  Seconds(2);
  EXPECT_FALSE(p.IsVideoShowed());
}

TEST_F(IronSourceProviderTest, OneInterstitialAtATimeAndTheNextLoadsAfterTheClose) {
  StartAds();
  Seconds(1);
  IronSourceProvider& p = Provider();
  gm::MediationSdk& sdk = gm::MediationSdk::Get();
  ASSERT_TRUE(p.IsInterstitialReady("BETWEEN"));
  int ends = 0;
  std::vector<std::string> displays;
  p.EndOfAdEvent.Subscribe([&] { ++ends; });
  p.InterstitialDisplayEvent.Subscribe([&](std::string placement) { displays.push_back(placement); });
  p.ShowAdWithLocation("BETWEEN");
  // Asked for while the first one is still up, this show is dropped: the SDK counts one show, and
  // GAMEOVER appears in no display event.
  p.ShowAdWithLocation("GAMEOVER");
  EXPECT_EQ(sdk.shows(), 1);
  Seconds(3);
  EXPECT_EQ(displays, std::vector<std::string>{"BETWEEN"});
  EXPECT_EQ(ends, 1);
  Seconds(1);
  // Asks the SDK and not the provider, because the provider's own question can start a load and
  // would hide a missing reload after the close.
  EXPECT_TRUE(sdk.IsInterstitialReady());
}

// The first interstitial's outcome never comes: once its view has been gone for the time-out it counts as
// closed (or failed, when it never appeared), and the next interstitial shows and ends as usual.
TEST_F(IronSourceProviderTest, AnInterstitialWhoseOutcomeIsLostEndsAfterTheTimeOut) {
  for (bool showFails : {false, true}) {
    SCOPED_TRACE(showFails ? "show failed" : "shown");
    TearDown();
    SetUp();
    gm::MediationSettings s;
    // Only the first outcome is lost; the second interstitial reports its end or its failure
    // normally.
    s.lostOutcomes = 1;
    s.showFailureRate = showFails ? 1 : 0;
    Mediation(s);
    StartAds();
    Seconds(1);
    IronSourceProvider& p = Provider();
    gm::MediationSdk& sdk = gm::MediationSdk::Get();
    int ends = 0, fails = 0;
    p.EndOfAdEvent.Subscribe([&] { ++ends; });
    p.AdFailEvent.Subscribe([&] { ++fails; });
    ASSERT_TRUE(p.IsInterstitialReady("BETWEEN"));
    p.ShowAdWithLocation("BETWEEN");
    // The 2 s ad is over after 2 s; its outcome is waited for while nothing is on screen.
    Seconds(showFails ? 9.5 : 11.5);
    EXPECT_EQ(ends + fails, 0);
    // This second brackets the time-out. The shown ad leaves the screen at 2 s, so nothing by 11.5
    // s and an end by 12.5 s put the time-out between 9.5 and 10.5 s; the failed show, with no
    // view to wait for, gives the same range from its start.
    Seconds(1);
    EXPECT_EQ(ends, showFails ? 0 : 1);
    EXPECT_EQ(fails, showFails ? 1 : 0);
    Seconds(1);
    ASSERT_TRUE(p.IsInterstitialReady("GAMEOVER"));
    p.ShowAdWithLocation("GAMEOVER");
    // A second show at the SDK proves that the lost outcome no longer blocks the provider.
    EXPECT_EQ(sdk.shows(), 2);
    Seconds(3);
    EXPECT_EQ(ends, showFails ? 0 : 2);
    EXPECT_EQ(fails, showFails ? 2 : 0);
  }
}

TEST_F(IronSourceProviderTest, TheBannerFollowsTheLatestWishDuringALoad) {
  StartAds();
  IronSourceProvider& p = Provider();
  gm::MediationSdk& sdk = gm::MediationSdk::Get();
  int shows = 0, hides = 0;
  p.BannerShowEvent.Subscribe([&] { ++shows; });
  p.BannerHideEvent.Subscribe([&] { ++hides; });
  p.ShowBanner();
  // Joins the load already under way, which is why the SDK counts one load. The hide that follows
  // doesn't stop that load, it only changes what happens when it finishes.
  p.ShowBanner();
  p.HideBanner();
  EXPECT_EQ(sdk.bannerLoads(), 1);
  Seconds(1);
  EXPECT_EQ(shows, 0) << "a banner nobody wants is not announced";
  EXPECT_EQ(hides, 1);
  EXPECT_FALSE(sdk.bannerVisible());
  // Shown again: the loaded banner is displayed and announced at once.
  p.ShowBanner();
  EXPECT_TRUE(sdk.bannerVisible());
  EXPECT_EQ(shows, 1);
}

TEST_F(IronSourceProviderTest, AShowAfterAHideDuringTheLoadKeepsTheBanner) {
  StartAds();
  IronSourceProvider& p = Provider();
  int shows = 0;
  p.BannerShowEvent.Subscribe([&] { ++shows; });
  p.ShowBanner();
  Seconds(0.1);
  // Hide and show both fall within the load, so the last wish is to show: the running load is
  // used, with no second one, and the banner is announced once.
  p.HideBanner();
  p.ShowBanner();
  Seconds(1);
  EXPECT_TRUE(p.bannerWanted());
  EXPECT_TRUE(gm::MediationSdk::Get().bannerVisible());
  EXPECT_EQ(shows, 1);
  EXPECT_EQ(gm::MediationSdk::Get().bannerLoads(), 1);
}

// Without network a failed banner load is retried after a growing delay, and not at all once unwanted.
TEST_F(IronSourceProviderTest, FailedBannerLoadsBackOffAndStopWhenUnwanted) {
  gm::MediationSettings s;
  s.fillRate = 0;
  Mediation(s);
  StartAds();
  IronSourceProvider& p = Provider();
  gm::MediationSdk& sdk = gm::MediationSdk::Get();
  int notShown = 0;
  p.BannerIsNotShownEvent.Subscribe([&] { ++notShown; });
  p.ShowBanner();
  Seconds(40);
  // Loads at 0, 2.5, 7, 15.5 and 32 seconds.
  EXPECT_EQ(sdk.bannerLoads(), 5);
  EXPECT_EQ(notShown, 5);
  // The gaps between the loads are 2.5, 4.5, 8.5 and 16.5 s: delays of 2, 4, 8 and 16 s, each
  // after half a second in which the load fails. The fifth failure, at 32.5 s, doubles the delay
  // to 32 s.
  EXPECT_DOUBLE_EQ(p.bannerRetryDelay(), 32);
  p.HideBanner();
  // The sixth load would be due at about 64.5 s. The wait runs from 40 to 160 s, so a retry that
  // outlived the hide would be counted.
  Seconds(120);
  EXPECT_EQ(sdk.bannerLoads(), 5);
}

TEST_F(IronSourceProviderTest, TheSegmentCarriesCompleteEntriesMemoryAndTheCleanedSource) {
  // Names and values are paired by their number, and a pair with an empty value is left out. The
  // values must be there before StartAds, since the segment is read straight after it.
  remote->Succeed({{"ironsource_custom_segment_name_1", "level"},
                   {"ironsource_custom_segment_value_1", "5"},
                   {"ironsource_custom_segment_name_2", "empty"},
                   {"ironsource_custom_segment_value_2", ""},
                   {"ironsource_custom_segment_name_3", "RAMMemory"},
                   {"ironsource_custom_segment_value_3", "1"}});
  gm::PreferenceStore::Instance().SetString("PLINTH_ad_source", "ad-net_work x");
  StartAds();
  const auto& segment = gm::MediationSdk::Get().segment();
  EXPECT_EQ(segment.at("level"), "5");
  EXPECT_EQ(segment.count("empty"), 0u);
  EXPECT_EQ(segment.at("AdSource"), "adnetworkx");
  ASSERT_EQ(segment.count("RAMMemory"), 1u);
  // The remote entry of the same name says 1, so a larger number shows that the device's memory
  // figure took its place.
  EXPECT_GT(std::stoll(segment.at("RAMMemory")), 1);
}

// Paid impressions reach the run's ad record; a social purchase only with the remote switch fetched.
TEST_F(IronSourceProviderTest, PaidImpressionsAreRecordedAndLoggedAsPurchasesWhenSwitchedOn) {
  gm::MediationSettings s;
  s.revenue = 0.25;
  Mediation(s);
  WriteConfiguration({{"FB_TRACKING_IMPRESSION", "true"}});
  StartAds();
  Seconds(1);
  IronSourceProvider& p = Provider();
  p.ShowVideo("CONTINUE");
  Seconds(4);
  EXPECT_TRUE(gm::SocialSdk::Get().purchases().empty()) << "local values do not switch it on";
  // The same switch now comes from the remote side. Only the second video becomes a purchase; the
  // first is not logged afterwards.
  remote->Succeed({{"FB_TRACKING_IMPRESSION", "true"}});
  p.ShowVideo("CONTINUE");
  Seconds(4);
  ASSERT_EQ(gm::SocialSdk::Get().purchases().size(), 1u);
  EXPECT_FLOAT_EQ(gm::SocialSdk::Get().purchases()[0].amount, 0.25f);
  EXPECT_EQ(gm::SocialSdk::Get().purchases()[0].currency, "USD");
  gm::Json log = AdsLog::Report()["impressions"];
  // Both videos count here whatever the switch says: 2 impressions of 0.25 make 0.5.
  EXPECT_EQ(log["count"], 2);
  EXPECT_DOUBLE_EQ(log["revenue"].get<double>(), 0.5);
  EXPECT_EQ(log["by_unit"]["rewarded_video"]["count"], 2);
}

// Without the advertising-identifier consent the adapter says so and goes on.
TEST_F(IronSourceProviderTest, MissingAdvertisingConsentIsWarned) {
  StartAds();
  IronSourceProvider& p = Provider();
  std::vector<std::string> warnings;
  int listener = gm::Console::AddListener([&](gm::LogLevel level, const std::string& l) {
    if (level == gm::LogLevel::Warning) warnings.push_back(l);
  });
  Seconds(1);
  EXPECT_TRUE(p.IsVideoAvailable("CONTINUE"));
  consent->status[ConsentLink::AdvertisingIdentifier] = ConsentLink::Denied;
  // Still available without the consent. The list compared below holds exactly one warning, so the
  // question asked before the denial must have given none.
  EXPECT_TRUE(p.IsVideoAvailable("CONTINUE"));
  // The listener writes into a local list, so it has to go before the test returns.
  gm::Console::RemoveListener(listener);
  EXPECT_EQ(warnings, std::vector<std::string>{"Advertising identifier consent not granted!"});
}

// One interstitial load at a time; a failed one stays failed until the next question.
TEST_F(IronSourceProviderTest, InterstitialLoadsAreNotDoubled) {
  gm::MediationSettings s;
  s.fillRate = 0;
  Mediation(s);
  StartAds();
  IronSourceProvider& p = Provider();
  int requests = 0, failures = 0;
  p.GetInterstitialRequestEvent.Subscribe([&] { ++requests; });
  p.InterstitialCachedFailEvent.Subscribe([&] { ++failures; });
  Seconds(0.2);  // the start-up load is under way
  EXPECT_FALSE(p.IsInterstitialReady("A"));
  p.StartCachingInterstitial();
  // Neither the question nor the caching call starts a load while the start-up load is running.
  EXPECT_EQ(requests, 0);
  Seconds(5);
  EXPECT_EQ(failures, 1);
  EXPECT_EQ(requests, 0) << "no reload by itself";
  EXPECT_FALSE(p.IsInterstitialReady("A"));
  // The question before this one started the new load; this one finds it under way, so one request
  // is counted for the two.
  EXPECT_FALSE(p.IsInterstitialReady("A"));
  EXPECT_EQ(requests, 1);
}

}  // namespace
}  // namespace Tarnwick::test
