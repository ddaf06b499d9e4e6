#include "kit/plinth/BannerMechanism.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kit/plinth/AdsFixture.h"
#include "kit/plinth/CrossPromotionLink.h"
#include "kit/plinth/FakeAds.h"
#include "kit/plinth/InterstitialMechanism.h"
#include "kit/plinth/Plinth.h"
#include "platform/core/SceneObject.h"
#include "platform/sdk/MediationSdk.h"

namespace Tarnwick::test {
namespace {

class BannerMechanismTest : public AdsFixture {
 protected:
  static bool Visible() { return gm::MediationSdk::Get().bannerVisible(); }
  static BannerMechanism& Banner() { return *BannerMechanism::Instance(); }
};

// Shown, held back under a full-screen ad (also when shown again meanwhile), back after it; a hide by
// the game keeps it away after the next full-screen ad.
TEST_F(BannerMechanismTest, ShownHiddenAndKeptHiddenUnderAFullscreenAd) {
  StartAds();
  int displays = 0;
  Plinth::BannerDisplayEvent.Subscribe([&] { ++displays; });
  Plinth::ShowBanner();
  Seconds(1);
  EXPECT_TRUE(Visible());
  EXPECT_TRUE(BannerMechanism::BannerOnScreen());
  EXPECT_EQ(displays, 1);
  ASSERT_TRUE(Plinth::IsRewardedReady("CONTINUE", false));
  Plinth::ShowRewarded("CONTINUE");
  EXPECT_FALSE(Visible());
  EXPECT_TRUE(Banner().bannerShouldBeShowed()) << "the ad holds the banner back, the wish stays";
  Plinth::ShowBanner();
  Seconds(1);
  EXPECT_FALSE(Visible()) << "no banner over the ad";
  EXPECT_TRUE(Banner().bannerShouldBeShowed());
  Seconds(3);  // the ad ends and its reward is decided
  EXPECT_TRUE(Visible());
  Plinth::HideBanner();
  EXPECT_FALSE(Visible());
  Seconds(1);
  Plinth::ShowRewarded("CONTINUE");
  Seconds(4);
  EXPECT_FALSE(Visible());
  EXPECT_FALSE(BannerMechanism::BannerOnScreen());
}

// A banner asked for before the ads are set up, or while the facade is still handing the provider over, is
// shown once the provider is there and counts as on screen (so the next full-screen ad puts it away); one
// hidden meanwhile stays away.
TEST_F(BannerMechanismTest, AWishBeforeTheProviderIsThereIsKept) {
  struct Case {
    const char* name;
    bool atHandOver;  // asked for during the facade's start event, before the provider reaches the banner
    bool hiddenMeanwhile;
  } cases[] = {{"before the start", false, false},
               {"before the start, hidden", false, true},
               {"at the hand-over", true, false},
               {"at the hand-over, hidden", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    int displays = 0;
    Plinth::BannerDisplayEvent.Subscribe([&] { ++displays; });
    bool waited = false;
    auto ask = [&] {
      Plinth::ShowBanner();
      if (c.hiddenMeanwhile) Plinth::HideBanner();
    };
    if (c.atHandOver) {
      Plinth::InitializationStartEvent.Subscribe([&] {
        ask();
        waited = Banner().bannerQueued();
      });
      StartAds();
      EXPECT_TRUE(waited) << "no provider yet when the start event comes";
    } else {
      Plinth::StartPlinth();
      Seconds(0.5);
      ask();
      Seconds(2);
      EXPECT_FALSE(Visible());
      consent->Answer(ConsentLink::Analytics, ConsentLink::Granted);
    }
    Seconds(1);
    ASSERT_TRUE(Plinth::InitializationComplete());
    EXPECT_FALSE(Banner().bannerQueued());
    if (c.hiddenMeanwhile) {
      Seconds(2);
      EXPECT_FALSE(Visible());
      EXPECT_FALSE(BannerMechanism::BannerOnScreen());
      EXPECT_EQ(Banner().count(), 0);
      EXPECT_EQ(displays, 0);
      continue;
    }
    EXPECT_TRUE(Visible());
    EXPECT_TRUE(BannerMechanism::BannerOnScreen());
    EXPECT_EQ(Banner().count(), 1);
    EXPECT_EQ(displays, 1);
    ASSERT_TRUE(Plinth::IsRewardedReady("CONTINUE", false));
    Plinth::ShowRewarded("CONTINUE");
    EXPECT_FALSE(Visible()) << "the banner the wait showed is put away under a full-screen ad";
    Seconds(4);
    EXPECT_TRUE(Visible());
    EXPECT_EQ(Banner().count(), 2);
  }
}

TEST_F(BannerMechanismTest, RefreshPeriodsThatWouldSpinFallBackToTwentySeconds) {
  struct Case {
    const char* text;
    float period;
  } cases[] = {{"", 20},   {"0", 20},   {"-5", 20},      {"nan", 20},  {"inf", 20},
               {"30", 30}, {"abc", 20}, {"12.5", 12.5f}, {"0.5", 0.5f}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    remote->Succeed({{"BannerRefreshTime", c.text}, {"other", "1"}});
    StartAds();
    Plinth::ShowBanner();
    EXPECT_FLOAT_EQ(Banner().refreshTimer(), c.period) << c.text;
  }
}

// Interval 2: slots alternate cross-promotion (empty until it exists) and provider, one per period.
TEST_F(BannerMechanismTest, SlotsRotateEveryPeriod) {
  remote->Succeed({{"QuollBannerInterval", "2"}, {"BannerRefreshTime", "5"}});
  StartAds();
  Plinth::ShowBanner();
  Seconds(1);
  EXPECT_TRUE(Banner().quollOnScreen());
  EXPECT_FALSE(Visible());
  EXPECT_EQ(Banner().count(), 1);
  Seconds(5);
  EXPECT_FALSE(Banner().quollOnScreen());
  EXPECT_TRUE(Visible());
  EXPECT_EQ(Banner().count(), 2);
  Seconds(5);
  EXPECT_TRUE(Banner().quollOnScreen());
  EXPECT_FALSE(Visible());
  EXPECT_EQ(Banner().count(), 3);
}

// A cross-promotion interstitial puts the banner away without dropping the game's wish, and brings it back
// whether it closes or fails to show. What the game asks for meanwhile holds: a banner asked for stays
// away until the interstitial is over; one hidden stays hidden after it.
TEST_F(BannerMechanismTest, ACrossPromotionInterstitialGivesTheBannerBack) {
  enum class Meanwhile { Nothing, GameShows, GameHides };
  struct Case {
    const char* name;
    bool fails;
    Meanwhile meanwhile;
    bool visibleAfter;
  };
  const Case cases[] = {
      {"closes", false, Meanwhile::Nothing, true},
      {"fails to show", true, Meanwhile::Nothing, true},
      {"closes, banner asked for meanwhile", false, Meanwhile::GameShows, true},
      {"closes, banner hidden meanwhile", false, Meanwhile::GameHides, false},
      {"fails to show, banner hidden meanwhile", true, Meanwhile::GameHides, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    std::vector<std::string> log;
    std::shared_ptr<FakeAd> ad;
    CrossPromotionLink::SetSource([&](CrossPromotionLink::AdUnit unit) -> std::shared_ptr<IAd> {
      if (unit != CrossPromotionLink::AdUnit::Interstitial) return nullptr;
      return ad = std::make_shared<FakeAd>(log);
    });
    remote->Succeed({{"QuollInterstitialInterval", "1"}});
    StartAds();
    Plinth::ShowBanner();
    Seconds(1);
    ASSERT_TRUE(Visible());
    auto* mechanism = gm::SceneObject::Find("InterstitialMechanism")->GetComponent<InterstitialMechanism>();
    mechanism->ShowInterstitial("BETWEEN");
    EXPECT_EQ(log, std::vector<std::string>{"cross-promotion"});
    EXPECT_FALSE(Visible());
    EXPECT_TRUE(Banner().bannerShouldBeShowed());
    if (c.meanwhile == Meanwhile::GameShows) Plinth::ShowBanner();
    if (c.meanwhile == Meanwhile::GameHides) Plinth::HideBanner();
    Seconds(1);
    EXPECT_FALSE(Visible()) << "no banner over the interstitial";
    if (c.fails)
      ad->ShowFailed.Raise();
    else
      ad->Hidden.Raise();
    Seconds(1);
    EXPECT_EQ(Visible(), c.visibleAfter);
    EXPECT_EQ(BannerMechanism::BannerOnScreen(), c.visibleAfter);
    EXPECT_EQ(ad->destroyed, 1);
  }
}

// Asking for readiness with nothing ready does not tell the banner a full-screen ad is coming.
TEST_F(BannerMechanismTest, NoInterstitialReadyLeavesTheBannerAlone) {
  gm::MediationSettings s;
  s.fillRate = 0;
  Mediation(s);
  StartAds();
  Plinth::ShowInterstitial("GAMEOVER");
  EXPECT_FALSE(Banner().interstitialOnScreen());
}

}  // namespace
}  // namespace Tarnwick::test
