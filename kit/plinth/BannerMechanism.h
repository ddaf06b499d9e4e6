#pragma once
#include <memory>

#include "kit/plinth/IAd.h"
#include "kit/plinth/IAdsProvider.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Tarnwick {

// Shows the provider's banner or a cross-promotion banner (every n-th slot by "QuollBannerInterval",
// rotating every "BannerRefreshTime" seconds), holds it back while a full-screen ad is up and brings it back
// afterwards. The game's wish for a banner survives full-screen ads and an ad start-up still under way.
class BannerMechanism : public gm::Component {
 public:
  static constexpr float kDefaultRefresh = 20.0f;
  static BannerMechanism* Instance();
  static bool BannerOnScreen();

  void ShowBanner();
  void HideBanner(bool userAction);
  void FullscreenAdShowed();
  void AfterFullscreenAd();
  void ReloadBanners();
  void CatchBanner();
  IAdsProvider* AdsProvider() const { return adsProvider_; }
  void SetAdsProvider(IAdsProvider* provider);

  bool bannerShouldBeShowed() const { return bannerShouldBeShowed_; }
  bool interstitialOnScreen() const { return interstitialOnScreen_; }
  bool quollOnScreen() const { return quollOnScreen_; }
  bool bannerQueued() const { return bannerQueued_; }
  int count() const { return count_; }
  float refreshTimer() const { return refreshTimer_; }

  gm::Event<> BannerShown;

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  void ShowWishedBanner();
  void ShowCpBanner();
  void OnCpBannerShown() { BannerShown.Raise(); }

  bool bannerOnScreen_ = false, bannerShouldBeShowed_ = false, interstitialOnScreen_ = false;
  int count_ = 0, interval_ = 0;
  float timer_ = 0, refreshTimer_ = kDefaultRefresh, quollBannerTime_ = 0;
  bool timerRunning_ = false, quollOnScreen_ = false, bannerQueued_ = false;
  IAdsProvider* adsProvider_ = nullptr;
  std::shared_ptr<IAd> currentlyDisplayedCrossPromoBanner_;
};

}  // namespace Tarnwick
