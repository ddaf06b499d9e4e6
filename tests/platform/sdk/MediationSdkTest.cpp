/*
 * Plays the ad cycle from load through show to reward and close, with engine time advanced by the
 * second. Rates of 0 or 1 turn fill, show failure and early close into certainties, and short
 * latencies and ads keep the runs brief. Tests subscribe to the SDK's events and compare what
 * arrived and in which order, so a subscription has to be in place before the time it watches is
 * run.
 */
#include "platform/sdk/MediationSdk.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UiEvents.h"

namespace gm {
namespace {

class MediationSdkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp is also called by hand between the cases of a loop. The reset makes sure the old
    // engine is gone before the next is built.
    engine.reset();
    engine = std::make_unique<Engine>();
  }
  // Switches the network on whatever the caller passed, so an offline test has to call Configure
  // itself.
  MediationSdk& Sdk(MediationSettings s) {
    s.online = true;
    MediationSdk::Get().Configure(s);
    return MediationSdk::Get();
  }
  // Whole frames at 60 per second, rounded to the nearest: 0.9 s is 54 frames and 0.1 s is 6.
  void Seconds(double s) { engine->Run(static_cast<int>(s * 60 + 0.5)); }
  // Records the events of one show in order.
  void Record(MediationSdk& sdk, std::vector<std::string>& log) {
    // The handlers hold a reference to the caller's log, which therefore has to outlive the events
    // still to come.
    sdk.RewardedOpened.Subscribe([&log] { log.push_back("opened"); });
    sdk.RewardedRewarded.Subscribe([&log](std::string) { log.push_back("rewarded"); });
    sdk.RewardedClosed.Subscribe([&log] { log.push_back("closed"); });
    sdk.RewardedShowFailed.Subscribe([&log](std::string) { log.push_back("failed"); });
    sdk.ImpressionSucceeded.Subscribe([&log](ImpressionData d) {
      log.push_back("impression " + d.adUnit + (d.revenue ? " paid" : " unpaid"));
    });
  }
  std::unique_ptr<Engine> engine;
};

// Answers come from the worker thread through the main-thread queue: after the latency, on the main
// thread, never inside the call that asked.
TEST_F(MediationSdkTest, LoadAnswersArriveOnTheMainThreadAfterTheLatency) {
  MediationSettings s;
  s.loadLatency = 1.0;
  MediationSdk& sdk = Sdk(s);
  sdk.Init("key");
  std::vector<std::thread::id> threads;
  sdk.InterstitialReady.Subscribe([&] { threads.push_back(std::this_thread::get_id()); });
  sdk.LoadInterstitial();
  EXPECT_TRUE(threads.empty());
  // With a latency of 1.0 s the answer must fall between 0.9 s, where the list is still empty, and
  // 1.1 s.
  Seconds(0.9);
  EXPECT_TRUE(threads.empty());
  EXPECT_FALSE(sdk.IsInterstitialReady());
  Seconds(0.2);
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads[0], std::this_thread::get_id());
  EXPECT_TRUE(sdk.IsInterstitialReady());
}

TEST_F(MediationSdkTest, FillRateAndNetworkDecideLoads) {
  struct Case {
    bool online;
    double fill;
    bool ready;
    std::string reason;
  } cases[] = {{true, 1.0, true, ""}, {true, 0.0, false, "no fill"}, {false, 1.0, false, "no network"}};
  for (const Case& c : cases) {
    SetUp();
    MediationSettings s;
    s.fillRate = c.fill;
    MediationSdk::Get().Configure(s);
    // The Sdk helper would force the network on, so the offline case keeps the settings from the
    // Configure above, with online at its default.
    MediationSdk& sdk = c.online ? Sdk(s) : MediationSdk::Get();
    sdk.Init("key");
    std::string failure;
    sdk.InterstitialLoadFailed.Subscribe([&](std::string r) { failure = r; });
    std::vector<bool> availability;
    sdk.RewardedAvailabilityChanged.Subscribe([&](bool a) { availability.push_back(a); });
    sdk.LoadInterstitial();
    Seconds(1.5);
    EXPECT_EQ(sdk.IsInterstitialReady(), c.ready) << c.reason;
    // Nothing here asks for a rewarded video: Init starts that load by itself.
    EXPECT_EQ(sdk.IsRewardedVideoAvailable(), c.ready) << c.reason;
    EXPECT_EQ(failure, c.reason);
    EXPECT_EQ(availability, std::vector<bool>{c.ready}) << c.reason;
  }
}

// With no fill the SDK keeps retrying in the background, but announces only changes of availability.
TEST_F(MediationSdkTest, FailedRetriesAnnounceNoNewAvailability) {
  MediationSettings s;
  s.fillRate = 0;
  s.loadLatency = 0.5;
  MediationSdk& sdk = Sdk(s);
  std::vector<bool> availability;
  sdk.RewardedAvailabilityChanged.Subscribe([&](bool a) { availability.push_back(a); });
  sdk.Init("key");
  Seconds(20);
  // Three or more requests show that retries did run, so the single false below means they were
  // not announced.
  EXPECT_GE(sdk.loadRequests(MediationSdk::Kind::Rewarded), 3);
  EXPECT_EQ(availability, std::vector<bool>{false});
}

// A show takes the loaded video away; the load after it brings one back.
TEST_F(MediationSdkTest, AShowTakesTheVideoAndTheNextLoadBringsItBack) {
  MediationSettings s;
  s.loadLatency = 0.5;
  s.adSeconds = 3;
  MediationSdk& sdk = Sdk(s);
  std::vector<bool> availability;
  sdk.RewardedAvailabilityChanged.Subscribe([&](bool a) { availability.push_back(a); });
  sdk.Init("key");
  Seconds(1);
  ASSERT_TRUE(sdk.IsRewardedVideoAvailable());
  sdk.ShowRewardedVideo("CONTINUE");
  // The 3 s of the ad and the 0.5 s of a load both fit into these 5 s, so the last true is the
  // replacement video.
  Seconds(5);
  EXPECT_EQ(availability, (std::vector<bool>{true, false, true}));
}

// Headless the ad closes itself when its countdown ends; the settings decide how each show ends.
TEST_F(MediationSdkTest, ShowOutcomesFollowTheSettings) {
  // An early close still reports the opening and the impression but gives no reward, and a failed
  // show reports nothing but the failure. With callbacks off the ad runs as usual and no event is
  // heard.
  struct Case {
    const char* name;
    double showFailure, earlyClose;
    bool callbacks;
    std::optional<double> revenue;
    std::vector<std::string> events;
  } cases[] = {
      {"watched", 0, 0, true, 0.01, {"opened", "impression rewarded_video paid", "rewarded", "closed"}},
      {"early close", 0, 1, true, 0.01, {"opened", "impression rewarded_video paid", "closed"}},
      {"show failure", 1, 0, true, 0.01, {"failed"}},
      {"no revenue",
       0,
       0,
       true,
       std::nullopt,
       {"opened", "impression rewarded_video unpaid", "rewarded", "closed"}},
      {"lost callbacks", 0, 0, false, 0.01, {}},
  };
  for (const Case& c : cases) {
    SetUp();
    MediationSettings s;
    s.loadLatency = 0.5;
    s.adSeconds = 3;
    s.showFailureRate = c.showFailure;
    s.earlyCloseRate = c.earlyClose;
    s.callbacks = c.callbacks;
    s.revenue = c.revenue;
    MediationSdk& sdk = Sdk(s);
    sdk.Init("key");
    Seconds(1);
    ASSERT_TRUE(sdk.IsRewardedVideoAvailable()) << c.name;
    std::vector<std::string> log;
    Record(sdk, log);
    sdk.ShowRewardedVideo("CONTINUE");
    // Checked before a frame has run: a show that works is on screen when the call returns, even
    // with callbacks off, and a failing one is not.
    EXPECT_EQ(sdk.AdOnScreen(), c.showFailure == 0) << c.name;
    Seconds(4);
    EXPECT_FALSE(sdk.AdOnScreen()) << c.name;
    EXPECT_EQ(log, c.events) << c.name;
    // A new video loads after each show.
    Seconds(1);
    EXPECT_TRUE(sdk.IsRewardedVideoAvailable()) << c.name;
  }
}

TEST_F(MediationSdkTest, OnlyTheFirstShowsLoseTheirOutcomes) {
  MediationSettings s;
  s.loadLatency = 0.2;
  s.adSeconds = 1;
  s.lostOutcomes = 1;
  MediationSdk& sdk = Sdk(s);
  sdk.Init("key");
  std::vector<std::string> log;
  Record(sdk, log);
  // Two full shows, of which the first is silent because lostOutcomes is 1, so the expected log
  // holds the events of one. In each round 0.5 s covers the load of 0.2 s, and 1.5 s covers the ad
  // of 1 s.
  for (int i = 0; i < 2; ++i) {
    Seconds(0.5);
    sdk.ShowRewardedVideo("CONTINUE");
    Seconds(1.5);
  }
  EXPECT_EQ(log,
            (std::vector<std::string>{"opened", "impression rewarded_video paid", "rewarded", "closed"}));
}

// In the window the viewer closes the ad: the close button only appears when the countdown is over, and
// pressing it (by the interface, as a click) ends the ad with its reward.
TEST_F(MediationSdkTest, TheCloseButtonAppearsAfterTheCountdownAndEndsTheAd) {
  MediationSettings s;
  s.loadLatency = 0.2;
  s.adSeconds = 2;
  s.autoClose = false;
  MediationSdk& sdk = Sdk(s);
  sdk.Init("key");
  Seconds(0.5);
  std::vector<std::string> log;
  Record(sdk, log);
  sdk.ShowRewardedVideo("CONTINUE");
  Seconds(1);
  ASSERT_NE(SceneObject::Find(MediationSdk::kAdObject), nullptr);
  EXPECT_EQ(SceneObject::Find(MediationSdk::kCloseButton), nullptr);
  EXPECT_GT(sdk.CountdownLeft(), 0.5);
  // Pressed halfway through the 2 s countdown, this has no effect. Two seconds later the countdown
  // is over and the ad is still up, as autoClose is off.
  sdk.PressClose();
  Seconds(2);
  EXPECT_TRUE(sdk.AdOnScreen()) << "the ad waits for the viewer";
  ASSERT_TRUE(UiEvents::ClickByName(MediationSdk::kCloseButton));
  Seconds(0.1);
  EXPECT_FALSE(sdk.AdOnScreen());
  EXPECT_EQ(SceneObject::Find(MediationSdk::kAdObject), nullptr);
  EXPECT_EQ(log,
            (std::vector<std::string>{"opened", "impression rewarded_video paid", "rewarded", "closed"}));
}

TEST_F(MediationSdkTest, TheBannerStripShowsHidesAndGoesWithItsDestruction) {
  MediationSettings s;
  s.loadLatency = 0.5;
  MediationSdk& sdk = Sdk(s);
  sdk.Init("key");
  int loaded = 0;
  sdk.BannerLoaded.Subscribe([&] { ++loaded; });
  sdk.LoadBanner();
  // A second request while the first is under way starts no load of its own: one load is counted
  // and one answer arrives.
  sdk.LoadBanner();
  Seconds(1);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(sdk.bannerLoads(), 1);
  EXPECT_TRUE(sdk.bannerVisible());
  ASSERT_NE(SceneObject::Find(MediationSdk::kBannerObject), nullptr);
  // Hiding and displaying take effect at once, with no frame run in between.
  sdk.HideBanner();
  EXPECT_EQ(SceneObject::Find(MediationSdk::kBannerObject), nullptr);
  sdk.DisplayBanner();
  EXPECT_NE(SceneObject::Find(MediationSdk::kBannerObject), nullptr);
  // A load under way when the banner is destroyed never answers.
  sdk.DestroyBanner();
  sdk.LoadBanner();
  // The load was asked for just above and its 0.5 s would end within the second run below, so a
  // count still at 1 shows that its answer was dropped.
  sdk.DestroyBanner();
  Seconds(1);
  EXPECT_EQ(loaded, 1);
  EXPECT_FALSE(sdk.bannerVisible());
}

}  // namespace
}  // namespace gm
