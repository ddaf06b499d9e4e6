#include "game/screens/Banner.h"

#include <gtest/gtest.h>

#include "game/core/Services.h"
#include "kit/plinth/AdsFixture.h"
#include "kit/plinth/BannerMechanism.h"
#include "kit/plinth/Plinth.h"
#include "platform/core/SceneObject.h"
#include "platform/sdk/MediationSdk.h"

namespace Gearmend {
namespace {

class BannerTest : public Tarnwick::test::AdsFixture {
 protected:
  void SetUp() override {
    AdsFixture::SetUp();
    ADs::Banner::BannerActivationChanged.Subscribe([this](bool active) { changes.push_back(active); });
  }
  // The ads set up, then the game's bridge.
  void Start() {
    StartAds();
    gm::SceneObject::Create("Services")->AddComponent<Services>();
  }
  std::vector<bool> changes;
};

// Without the remote switch nothing shows; the remote update that turns it on shows the banner without
// another call from the game, and the layout hears of it.
TEST_F(BannerTest, TheRemoteSwitchDecidesAndIsReTakenOnEachUpdate) {
  Start();
  ADs::Banner::Show();
  Seconds(1);
  EXPECT_FALSE(gm::MediationSdk::Get().bannerVisible());
  EXPECT_FALSE(ADs::Banner::IsActive());
  remote->Succeed({{ADs::Banner::BANNER_KEY, "true"}});
  Seconds(1);
  EXPECT_TRUE(gm::MediationSdk::Get().bannerVisible());
  EXPECT_TRUE(ADs::Banner::IsActive());
  EXPECT_EQ(changes, std::vector<bool>{true});
}

// Hidden by the game while the banner still loads: a banner that appears later does not mark the layout.
TEST_F(BannerTest, AHideDuringTheLoadIsNotUndoneByTheLoadedBanner) {
  remote->Succeed({{ADs::Banner::BANNER_KEY, "TRUE"}});
  Start();
  ADs::Banner::Show();
  ADs::Banner::Hide();
  Seconds(1);
  EXPECT_FALSE(ADs::Banner::IsActive());
  EXPECT_FALSE(gm::MediationSdk::Get().bannerVisible());
  EXPECT_FALSE(Tarnwick::BannerMechanism::Instance()->bannerShouldBeShowed());
  // A provider banner shown later by itself is not the game's.
  Tarnwick::Plinth::BannerDisplayEvent.Raise();
  EXPECT_FALSE(ADs::Banner::IsActive());
  EXPECT_EQ(changes, std::vector<bool>{false});
}

}  // namespace
}  // namespace Gearmend
