#include <gtest/gtest.h>

#include "kit/halvix/core/Core.h"
#include "kit/plinth/AdsFixture.h"
#include "kit/plinth/CrossPromotionLink.h"
#include "kit/plinth/FakeAds.h"
#include "kit/plinth/InterstitialMechanism.h"
#include "kit/plinth/RewardedMechanism.h"
#include "platform/core/SceneObject.h"

namespace Tarnwick::test {
namespace {

using Unit = CrossPromotionLink::AdUnit;

class MechanismsTest : public AdsFixture {
 protected:
  // Cross-promotion ads of unit, as many as asked for, each show logged in shown.
  void CrossPromotion(Unit unit, bool failShow = false) {
    CrossPromotionLink::SetSource([this, unit, failShow](Unit asked) -> std::shared_ptr<IAd> {
      if (asked != unit) return nullptr;
      ++cpAsked;
      last = std::make_shared<FakeAd>(provider->shown, failShow);
      return last;
    });
  }
  template <class M>
  M* Mechanism(const std::map<std::string, std::string>& remoteValues) {
    remote->Succeed(remoteValues);
    auto* m = gm::SceneObject::Create("Mechanism")->AddComponent<M>();
    m->Initialize();
    m->SetAdsProvider(provider.get());
    return m;
  }
  std::unique_ptr<FakeProvider> provider = std::make_unique<FakeProvider>();
  std::shared_ptr<FakeAd> last;
  int cpAsked = 0;
};

// Every n-th turn goes to cross-promotion when it has an ad; until it exists, every turn is answered by
// the provider without a failure.
TEST_F(MechanismsTest, RewardedTurnsFollowTheInterval) {
  struct Case {
    const char* name;
    std::string interval;
    bool crossPromotion;
    std::vector<std::string> shown;
  } cases[] = {
      {"interval 3", "3", true, {"provider A", "provider A", "cross-promotion", "provider A"}},
      {"interval 3, no cross-promotion",
       "3",
       false,
       {"provider A", "provider A", "provider A", "provider A"}},
      {"interval 0", "0", true, {"provider A", "provider A", "provider A", "provider A"}},
      {"unparsable interval", "abc", true, {"provider A", "provider A", "provider A", "provider A"}},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    provider = std::make_unique<FakeProvider>();
    last.reset();
    if (c.crossPromotion) CrossPromotion(Unit::Rewarded);
    auto* m = Mechanism<RewardedMechanism>({{"QuollRewardedInterval", c.interval}});
    int fails = 0;
    m->VideoFailEvent.Subscribe([&](std::string) { ++fails; });
    for (int i = 0; i < 4; ++i) {
      m->ShowRewarded("A");
      Seconds(0.1);
    }
    EXPECT_EQ(provider->shown, c.shown) << c.name;
    EXPECT_EQ(fails, 0) << c.name;
  }
}

TEST_F(MechanismsTest, RewardedFallbackAndReadiness) {
  CrossPromotion(Unit::Rewarded);
  provider->ready = false;
  auto* m = Mechanism<RewardedMechanism>({{"QuollRewardedInterval", "0"}});
  // Before any provider video cross-promotion does not count as ready, but still serves a show.
  EXPECT_TRUE(m->IsCpRewardedReady());
  EXPECT_FALSE(m->IsRewardedReady("A", true));
  std::vector<std::string> outcomes;
  m->VideoSuccessEvent.Subscribe([&] { outcomes.push_back("success"); });
  m->VideoCanceledEvent.Subscribe([&] { outcomes.push_back("cancel"); });
  m->VideoFailEvent.Subscribe([&](std::string p) { outcomes.push_back("fail " + p); });
  m->ShowRewarded("A");
  EXPECT_EQ(provider->shown, std::vector<std::string>{"cross-promotion"});
  // Closed before its end: a cancel, not a failure; a fresh ad replaces it.
  last->grant = false;
  auto closed = last;
  closed->Hidden.Raise();
  EXPECT_TRUE(outcomes.empty());
  Seconds(0.05);
  EXPECT_EQ(outcomes, std::vector<std::string>{"cancel"});
  EXPECT_EQ(closed->destroyed, 1);
  EXPECT_NE(last, closed);
  // After one provider video a loaded cross-promotion ad counts, even without asking for it.
  provider->ready = true;
  m->ShowRewarded("B");
  provider->ready = false;
  EXPECT_TRUE(m->IsRewardedReady("B", false));
}

TEST_F(MechanismsTest, RewardedWithCrossPromotionOffFailsAtTheEndOfTheFrame) {
  CrossPromotion(Unit::Rewarded);
  provider->ready = false;
  auto* m = Mechanism<RewardedMechanism>({{"QuollRewardedInterval", "-1"}});
  std::vector<std::string> fails;
  m->VideoFailEvent.Subscribe([&](std::string p) { fails.push_back(p); });
  m->ShowRewarded("GAMEOVER");
  EXPECT_TRUE(fails.empty());
  Seconds(1.0 / 60);
  EXPECT_EQ(fails, std::vector<std::string>{"GAMEOVER"});
  EXPECT_EQ(cpAsked, 0);
  EXPECT_TRUE(provider->shown.empty());
}

// "Cp...PossibleFirst": cross-promotion may serve before any provider ad; its ad is then loaded as soon as
// the remote values come, counts as ready without a provider ad, and is kept rather than asked for again.
TEST_F(MechanismsTest, PossibleFirstLetsCrossPromotionServeBeforeAnyProviderAd) {
  struct Case {
    const char* name;
    bool rewarded;
    std::map<std::string, std::string> remoteValues;
    bool ready;
  } cases[] = {
      {"rewarded, first", true, {{"CpRewardedPossibleFirst", "TRUE"}, {"QuollRewardedInterval", "1"}}, true},
      {"rewarded", true, {{"CpRewardedPossibleFirst", "FALSE"}, {"QuollRewardedInterval", "1"}}, false},
      {"interstitial, first",
       false,
       {{"CpInterstitialPossibleFirst", "TRUE"}, {"QuollInterstitialInterval", "1"}},
       true},
      {"interstitial", false, {{"QuollInterstitialInterval", "1"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    provider = std::make_unique<FakeProvider>();
    provider->ready = false;
    cpAsked = 0;
    CrossPromotion(c.rewarded ? Unit::Rewarded : Unit::Interstitial);
    if (c.rewarded) {
      auto* m = Mechanism<RewardedMechanism>(c.remoteValues);
      EXPECT_EQ(cpAsked, c.ready ? 1 : 0) << "loaded with the remote values";
      EXPECT_EQ(m->IsRewardedReady("A", false), c.ready);
      EXPECT_TRUE(m->IsCpRewardedReady());
    } else {
      auto* m = Mechanism<InterstitialMechanism>(c.remoteValues);
      EXPECT_EQ(cpAsked, c.ready ? 1 : 0) << "loaded with the remote values";
      EXPECT_EQ(m->IsInterstitialReady("A"), c.ready);
      EXPECT_TRUE(m->IsCpInterstitalReady());
    }
    EXPECT_EQ(cpAsked, 1) << "the loaded ad is kept";
    EXPECT_EQ(last->destroyed, 0);
  }
}

TEST_F(MechanismsTest, InterstitialTurnsFollowTheInterval) {
  struct Case {
    const char* name;
    std::string interval;
    bool crossPromotion;
    std::vector<std::string> shown;
    bool cpFirstFired;
  } cases[] = {
      {"interval 2", "2", true, {"provider A", "cross-promotion", "provider A"}, true},
      {"interval 2, no cross-promotion", "2", false, {"provider A", "provider A", "provider A"}, false},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    provider = std::make_unique<FakeProvider>();
    last.reset();
    if (c.crossPromotion) CrossPromotion(Unit::Interstitial);
    auto* m = Mechanism<InterstitialMechanism>({{"QuollInterstitialInterval", c.interval}});
    int fails = 0;
    m->InterstitialFailEvent.Subscribe([&] { ++fails; });
    for (int i = 0; i < 3; ++i) {
      m->ShowInterstitial("A");
      if (last) last->Hidden.Raise();
      Seconds(0.1);
    }
    EXPECT_EQ(provider->shown, c.shown) << c.name;
    EXPECT_EQ(fails, 0) << c.name;
    EXPECT_EQ(m->firstNonCPFired(), c.cpFirstFired) << c.name;
  }
}

TEST_F(MechanismsTest, InterstitialWithNothingFailsAtTheEndOfTheFrame) {
  provider->ready = false;
  auto* m = Mechanism<InterstitialMechanism>({{"QuollInterstitialInterval", "-3"}});
  int fails = 0;
  m->InterstitialFailEvent.Subscribe([&] { ++fails; });
  m->ShowInterstitial("A");
  EXPECT_EQ(fails, 0);
  Seconds(1.0 / 60);
  EXPECT_EQ(fails, 1);
  // Nothing loaded: destroying the cross-promotion ad, as the core's deinitialisation does, is harmless.
  m->DestroyCpInterstitial();
  Halvix::Core::WillDeinitialize.Raise();
  Halvix::Core::WillDeinitialize.Raise();
  EXPECT_FALSE(m->IsInterstitialReady("A"));
}

// A mechanism taken down with its object releases its loaded cross-promotion ad (its web page and media
// would otherwise stay held until the core deinitialises, or for good once the mechanism is gone).
TEST_F(MechanismsTest, DestroyedMechanismReleasesItsCrossPromotionAd) {
  struct Case {
    const char* name;
    bool rewarded;
    std::map<std::string, std::string> remoteValues;
  } cases[] = {
      {"rewarded", true, {{"CpRewardedPossibleFirst", "TRUE"}, {"QuollRewardedInterval", "1"}}},
      {"interstitial", false, {{"CpInterstitialPossibleFirst", "TRUE"}, {"QuollInterstitialInterval", "1"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    provider = std::make_unique<FakeProvider>();
    last.reset();
    CrossPromotion(c.rewarded ? Unit::Rewarded : Unit::Interstitial);
    gm::Component* m = c.rewarded ? static_cast<gm::Component*>(Mechanism<RewardedMechanism>(c.remoteValues))
                                  : Mechanism<InterstitialMechanism>(c.remoteValues);
    ASSERT_TRUE(last) << "the ad is loaded with the remote values";
    ASSERT_EQ(last->destroyed, 0);
    gm::SceneObject::DestroyImmediate(&m->sceneObject());
    EXPECT_EQ(last->destroyed, 1);
    // The core's later deinitialisation finds nothing left to release.
    Halvix::Core::WillDeinitialize.Raise();
    EXPECT_EQ(last->destroyed, 1);
  }
}

// A cross-promotion ad the mechanism let go of (closed, or released when the core deinitialises) is
// destroyed and heard no more: its late events change nothing, and the next turn asks for a fresh ad.
TEST_F(MechanismsTest, AReleasedCrossPromotionAdIsHeardNoMore) {
  for (bool deinitialize : {false, true}) {
    SCOPED_TRACE(deinitialize ? "core deinitialised" : "closed");
    TearDown();
    SetUp();
    provider = std::make_unique<FakeProvider>();
    provider->ready = false;
    cpAsked = 0;
    CrossPromotion(Unit::Interstitial);
    auto* m = Mechanism<InterstitialMechanism>(
        {{"CpInterstitialPossibleFirst", "TRUE"}, {"QuollInterstitialInterval", "1"}});
    std::vector<std::string> events;
    m->InterstitialCloseEvent.Subscribe([&] { events.push_back("close"); });
    m->InterstitialFailEvent.Subscribe([&] { events.push_back("fail"); });
    m->InterstitialClickEvent.Subscribe([&] { events.push_back("click"); });
    m->InterstitialDisplayEvent.Subscribe([&](std::string p) { events.push_back("display " + p); });
    ASSERT_EQ(cpAsked, 1);
    auto old = last;
    if (deinitialize) {
      Halvix::Core::WillDeinitialize.Raise();
    } else {
      m->ShowInterstitial("A");
      old->Hidden.Raise();
      Seconds(0.05);
    }
    EXPECT_EQ(old->destroyed, 1);
    std::vector<std::string> before = events;
    old->Shown.Raise();
    old->Clicked.Raise();
    old->Hidden.Raise();
    old->ShowFailed.Raise();
    Seconds(0.05);
    EXPECT_EQ(events, before) << "the released ad's late events";
    m->ShowInterstitial("B");
    EXPECT_EQ(cpAsked, 2) << "a fresh ad for the next turn";
    EXPECT_NE(last, old);
    EXPECT_EQ(events.back(), "display B");
  }
}

}  // namespace
}  // namespace Tarnwick::test
