#include "game/core/Services.h"

#include <gtest/gtest.h>

#include "game/core/AdPanels.h"
#include "game/core/StartLoading.h"
#include "kit/plinth/AdsFixture.h"
#include "kit/plinth/AdsLog.h"
#include "kit/plinth/Plinth.h"
#include "platform/android/UrlOpener.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/sdk/MediationSdk.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend {
namespace {

using Tarnwick::ConsentLink;

class RecordingPanels : public AdPanels {
 public:
  void ShowLoading(std::function<void()> appeared) override {
    loading = true;
    appearedAt = gm::Time::realtimeSinceStartup();
    if (appeared) appeared();
  }
  void HideLoading() override { loading = false; }
  void ShowPopUp(const std::string& title, const std::string& message, const std::string& button) override {
    popUps.push_back(title + "|" + message + "|" + button);
  }
  bool loading = false;
  float appearedAt = -1;
  std::vector<std::string> popUps;
};

class ServicesTest : public Tarnwick::test::AdsFixture {
 protected:
  void Start(gm::MediationSettings settings = {}) {
    Mediation(settings);
    for (int type : {ConsentLink::PrivacyPolicy, ConsentLink::Analytics, ConsentLink::AdvertisingIdentifier})
      consent->status[type] = ConsentLink::Granted;
    Services::SetPanels(&panels);
    gm::SceneObject::Create("Services")->AddComponent<Services>();
    Seconds(0.1);
    ASSERT_TRUE(Tarnwick::Plinth::InitializationComplete());
  }
  // Requests a video and records every result it gets.
  void Request(Video::Placement placement = Video::Placement::Continue) {
    Services::ShowVideo(placement, [this](VideoResult r) { results.push_back(r); });
  }
  static int Shows() { return gm::MediationSdk::Get().shows(); }
  RecordingPanels panels;
  std::vector<VideoResult> results;
};

const std::string kNoVideo = std::string("SORRY|") + Services::NoVideoText + "|OK";
const std::string kWatchWhole = std::string("SORRY|") + Services::WatchWholeText + "|OK";

// Exactly one result per request whatever the ad does; only a watched video succeeds, and the game's audio
// and loading panel are restored each time.
TEST_F(ServicesTest, EachRequestGetsExactlyOneResult) {
  struct Case {
    const char* name;
    double fill, showFailure, earlyClose;
    bool callbacks;
    VideoResult result;
    std::vector<std::string> popUps;
    const char* outcome;
  } cases[] = {
      {"watched", 1, 0, 0, true, VideoResult::Success, {}, "success"},
      {"closed early", 1, 0, 1, true, VideoResult::Fail, {kWatchWhole}, "cancel"},
      {"no fill", 0, 0, 0, true, VideoResult::Fail, {kNoVideo}, "fail"},
      {"show failure", 1, 1, 0, true, VideoResult::Fail, {kNoVideo}, "fail"},
      {"outcome lost", 1, 0, 0, false, VideoResult::Fail, {kNoVideo}, "timeout"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    results.clear();
    panels = RecordingPanels();
    gm::MediationSettings s;
    s.fillRate = c.fill;
    s.showFailureRate = c.showFailure;
    s.earlyCloseRate = c.earlyClose;
    s.callbacks = c.callbacks;
    Start(s);
    Seconds(1);
    Request();
    EXPECT_TRUE(panels.loading) << c.name;
    Seconds(30);
    ASSERT_EQ(results.size(), 1u) << c.name;
    EXPECT_EQ(results[0], c.result) << c.name;
    EXPECT_EQ(panels.popUps, c.popUps) << c.name;
    EXPECT_FALSE(panels.loading) << c.name;
    EXPECT_EQ(Services::AudioVolume, 1) << c.name;
    EXPECT_EQ(Tarnwick::AdsLog::Report()["videos"]["CONTINUE"][c.outcome], 1) << c.name;
    EXPECT_FALSE(Services::Instance()->pending()) << c.name;
  }
}

// The readiness poll: checks every half second after the panel appeared and gives up at six seconds;
// a video that becomes ready meanwhile is shown.
TEST_F(ServicesTest, TheReadinessPollWaitsSixSecondsAfterThePanelAppeared) {
  gm::MediationSettings s;
  s.loadLatency = 3;
  Start(s);
  Request();
  EXPECT_EQ(Services::AudioVolume, 1);
  Seconds(2.9);
  EXPECT_EQ(Shows(), 0);
  Seconds(0.7);
  EXPECT_EQ(Shows(), 1) << "ready at 3 s, shown at the 3.5 s check";
  EXPECT_EQ(Services::AudioVolume, 0);
  Seconds(10);
  EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Success});

  TearDown();
  SetUp();
  results.clear();
  s.fillRate = 0;
  Start(s);
  Request();
  float asked = gm::Time::realtimeSinceStartup();
  Seconds(5.9);
  EXPECT_TRUE(results.empty());
  Seconds(0.2);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_NEAR(panels.appearedAt, asked, 1e-6);
}

TEST_F(ServicesTest, ASecondRequestWhilePendingIsIgnored) {
  Start();
  Seconds(1);
  Request();
  bool secondCalled = false;
  Services::ShowVideo(Video::Placement::BestOffer, [&](VideoResult) { secondCalled = true; });
  Seconds(10);
  EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Success});
  EXPECT_FALSE(secondCalled);
  EXPECT_EQ(Shows(), 1);
  EXPECT_EQ(Tarnwick::AdsLog::Report()["videos"].count("BEST_OFFER"), 0u);
}

// A lost outcome is answered by the time-out (measured while no ad is on screen); the late outcome is
// ignored and the next video works.
TEST_F(ServicesTest, ALostOutcomeTimesOutAndTheNextVideoStillWorks) {
  gm::MediationSettings s;
  s.lostOutcomes = 1;
  s.adSeconds = 8;  // longer than nothing: the time-out waits for the ad to be gone
  Start(s);
  Seconds(1);
  Request();
  Seconds(8 + Services::kOutcomeTimeout - 1);
  EXPECT_TRUE(results.empty()) << "the ad on screen does not count";
  Seconds(1.5);
  ASSERT_EQ(results, std::vector<VideoResult>{VideoResult::Fail});
  EXPECT_EQ(Services::AudioVolume, 1);
  Tarnwick::Plinth::VideoSuccessEvent.Raise();  // the lost answer, late
  EXPECT_EQ(results.size(), 1u);
  Seconds(1);
  Request();
  Tarnwick::Plinth::VideoSuccessEvent.Raise();  // before this request's video started: not its answer
  Seconds(15);
  EXPECT_EQ(results, (std::vector<VideoResult>{VideoResult::Fail, VideoResult::Success}));
}

// The SDK's video still open (shown from elsewhere, or left by a request whose outcome never came): a new
// request fails at once with "SORRY", waits for nothing and opens no second video.
TEST_F(ServicesTest, ANewShowIsRefusedWhileTheSdksVideoIsStillOpen) {
  gm::MediationSettings s;
  s.adSeconds = 20;
  Start(s);
  Seconds(1);
  Tarnwick::Plinth::ShowRewarded(Video::placements[0]);
  Seconds(2);
  ASSERT_TRUE(Tarnwick::Plinth::IsRewardedShowed());
  Request(Video::Placement::BestOffer);
  EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Fail});
  EXPECT_EQ(panels.popUps, std::vector<std::string>{kNoVideo});
  EXPECT_FALSE(Services::Instance()->pending());
  EXPECT_FALSE(panels.loading);
  Seconds(25);  // the open video ends; nothing else was shown or answered
  EXPECT_EQ(Shows(), 1);
  EXPECT_EQ(results.size(), 1u);
}

TEST_F(ServicesTest, OutcomesWithoutARequestShowNoPopUp) {
  Start();
  Tarnwick::Plinth::VideoFailEvent.Raise();
  Tarnwick::Plinth::VideoCancelEvent.Raise();
  EXPECT_TRUE(panels.popUps.empty());
}

TEST_F(ServicesTest, WithoutTheBridgeARequestFailsAtOnce) {
  Request();
  EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Fail});
}

// Pacing on real seconds: nothing in the first minute, then one per interval, none within the gap after
// a rewarded success, the "between" placement only when switched on.
TEST_F(ServicesTest, InterstitialsArePacedByTheRemoteIntervals) {
  Start();
  Seconds(30);
  Services::ShowInterstitial(Interstitial::Placement::GameOver);
  EXPECT_EQ(Shows(), 0);
  Seconds(31);
  Services::ShowInterstitial(Interstitial::Placement::Between);
  EXPECT_EQ(Shows(), 0);
  Services::ShowInterstitial(Interstitial::Placement::GameOver);
  EXPECT_EQ(Shows(), 1);
  Seconds(5);
  Request();
  Seconds(5);
  ASSERT_EQ(results, std::vector<VideoResult>{VideoResult::Success});
  remote->Succeed({{"AD_INTERSTITIAL_INTERVAL", "1"}, {"AD_INTERSTITIAL_BETWEEN", "true"}});
  Seconds(5);
  Services::ShowInterstitial(Interstitial::Placement::Between);
  EXPECT_EQ(Shows(), 2) << "a rewarded success 5 s ago blocks it";
  Seconds(6);
  Services::ShowInterstitial(Interstitial::Placement::Between);
  EXPECT_EQ(Shows(), 3);
  // Leaving the rims shop is on by default and off by its switch.
  Seconds(4);
  remote->Succeed({{"AD_INTERSTITIAL_INTERVAL", "1"}, {"AD_INTERSTITIAL_RIMS_SHOP", "false"}});
  Services::ShowInterstitial(Interstitial::Placement::RimsShop);
  EXPECT_EQ(Shows(), 3);
  remote->Succeed({{"AD_INTERSTITIAL_INTERVAL", "1"}, {"AD_INTERSTITIAL_RIMS_SHOP", "true"}});
  Services::ShowInterstitial(Interstitial::Placement::RimsShop);
  EXPECT_EQ(Shows(), 4);
  Seconds(0.1);  // listed once it is on screen
  auto shown = Tarnwick::AdsLog::Report()["interstitials"];
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]["placement"], "GAMEOVER");
  EXPECT_EQ(shown[1]["placement"], "BETWEEN");
  EXPECT_NEAR(shown[0]["seconds"].get<double>(), 61.1, 0.2);
}

// The report lists an interstitial once the ad is on screen: one whose show fails, or whose outcome never
// comes, was asked for but never seen.
TEST_F(ServicesTest, TheReportListsAnInterstitialOnceItShows) {
  struct Case {
    const char* name;
    double showFailureRate;
    bool callbacks;
    size_t listed;
  } cases[] = {{"shown", 0, true, 1}, {"show failed", 1, true, 0}, {"outcome lost", 0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    gm::MediationSettings settings;
    settings.showFailureRate = c.showFailureRate;
    settings.callbacks = c.callbacks;
    Start(settings);
    remote->Succeed({{"AD_INTERSTITIAL_INTERVAL", "1"}, {"AD_VID_TO_INT_INTERVAL", "0"}});
    Seconds(2);
    ASSERT_TRUE(Tarnwick::Plinth::IsInterstitialReady("GAMEOVER"));
    Services::ShowInterstitial(Interstitial::Placement::GameOver);
    EXPECT_EQ(Shows(), 1);
    Seconds(12);  // past the ad and the adapter's wait for a lost outcome
    // An ad that reports its showing twice is still one turn.
    if (c.listed) Tarnwick::Plinth::InterstitialDisplayEvent.Raise();
    auto shown = Tarnwick::AdsLog::Report()["interstitials"];
    ASSERT_EQ(shown.size(), c.listed) << shown.dump();
    if (c.listed) {
      EXPECT_EQ(shown[0]["placement"], "GAMEOVER");
      EXPECT_NEAR(shown[0]["seconds"].get<double>(), 2.1, 0.2);
    }
    // The next turn that shows is listed whatever happened to this one.
    gm::MediationSdk::Get().Configure([] {
      gm::MediationSettings online;
      online.online = true;
      online.loadLatency = 0.5;
      online.adSeconds = 2;
      return online;
    }());
    Tarnwick::Plinth::StartCachingInterstitial();
    Seconds(2);
    Services::ShowInterstitial(Interstitial::Placement::GameOver);
    Seconds(3);
    EXPECT_EQ(Tarnwick::AdsLog::Report()["interstitials"].size(), c.listed + 1);
  }
}

TEST_F(ServicesTest, RemotePeriodsThatWouldBlockFallBackToTheDefaults) {
  struct Case {
    const char* interval;
    const char* gap;
    float intervalSeconds, gapSeconds;
  } cases[] = {{"30", "5", 30, 5},        {"abc", "x", 60, 10},   {"0", "0", 60, 0},
               {"-4", "-1", 60, -1},      {"inf", "inf", 60, 10}, {"nan", "nan", 60, 10},
               {"1e999", "1e999", 60, 10}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    Start();
    remote->Succeed({{"AD_INTERSTITIAL_INTERVAL", c.interval}, {"AD_VID_TO_INT_INTERVAL", c.gap}});
    EXPECT_FLOAT_EQ(Services::Instance()->interstitialInterval(), c.intervalSeconds) << c.interval;
    EXPECT_FLOAT_EQ(Services::Instance()->videoToInterstitialInterval(), c.gapSeconds) << c.gap;
  }
}

TEST_F(ServicesTest, RemoteSwitchesApplyWhenTheyParse) {
  Start();
  int loads = 0;
  Services::OnConfigLoad.Subscribe([&] { ++loads; });
  remote->Succeed({{"AD_VIDEO_ENABLED", "FALSE"}, {"RATING_ENABLED", "no"}, {"IDFA_DISABLED", "True"}});
  EXPECT_FALSE(Services::VideoEnabled);
  EXPECT_TRUE(Services::RatingEnabled);
  EXPECT_TRUE(Services::IdfaDisabled);
  EXPECT_EQ(loads, 1);
}

TEST_F(ServicesTest, StoreReviewModeComparesTheStoreVersionWithTheApplications) {
  struct Case {
    const char* store;
    bool review;
  } cases[] = {{"", true},        {"1.1.9", true},     {"1.2", false}, {"1.1", true},
               {"1.1.10", false}, {"1.1.10.1", false}, {"2", false},   {"1.1.x", true}};
  Start();
  EXPECT_TRUE(Services::ReviewMode()) << "before any fetch";
  for (const Case& c : cases) {
    remote->Succeed({{"STORE_VERSION", c.store}, {"k", "v"}});
    EXPECT_EQ(Services::ReviewMode(), c.review) << c.store;
  }
}

TEST_F(ServicesTest, TheRatingPageGetsTheApplicationId) {
  WriteConfiguration({{"appId", "com.example.game"}});
  Start();
  remote->Succeed({{"RATING_URL", "https://r.example/%@?again=%@"}});
  Services::ShowRateUs();
  remote->Succeed({{"RATING_URL", "https://r.example/fixed"}});
  Services::ShowRateUs();
  remote->Succeed({{"RATING_URL", ""}});
  Services::ShowRateUs();
  EXPECT_EQ(gm::UrlOpener::Opened(),
            (std::vector<std::string>{"https://r.example/com.example.game?again=com.example.game",
                                      "https://r.example/fixed", "https://r.example/fixed"}));
}

// The start-up window waits for the privacy-policy answer; other answers coming first do not end it.
TEST_F(ServicesTest, TheStartUpWindowWaitsForThePrivacyAnswer) {
  StartLoading* loading = StartLoading::Build();
  Seconds(0.1);
  EXPECT_TRUE(loading->windowShown());
  // Its backdrop hides the whole screen.
  gm::SceneObject* back = gm::SceneObject::Find("StartLoadingBackground");
  ASSERT_NE(back, nullptr);
  auto* backRect = dynamic_cast<gm::RectTransform*>(&back->transform());
  auto* windowRect = dynamic_cast<gm::RectTransform*>(back->transform().parent());
  ASSERT_TRUE(backRect && windowRect);
  EXPECT_EQ(backRect->rect().size(), windowRect->rect().size());
  EXPECT_GT(backRect->rect().width, 0);
  consent->Answer(ConsentLink::AdvertisingIdentifier, ConsentLink::Granted);
  EXPECT_TRUE(loading->windowShown());
  consent->Answer(ConsentLink::PrivacyPolicy, ConsentLink::Denied);
  EXPECT_FALSE(loading->windowShown());

  TearDown();
  SetUp();
  consent->status[ConsentLink::PrivacyPolicy] = ConsentLink::Granted;
  EXPECT_FALSE(StartLoading::Build()->windowShown());
  TearDown();
  SetUp();
  ConsentLink::Set(nullptr);
  EXPECT_FALSE(StartLoading::Build()->windowShown());
}

}  // namespace
}  // namespace Gearmend
