/*
 * Decides which banner is up, the ads provider's or a cross-promotion one, and when it gives way.
 * bannerShouldBeShowed_ holds the game's wish and bannerOnScreen_ the present state;
 * ShowWishedBanner() brings the two together when a provider arrives or a full-screen ad ends.
 * OnUpdate() watches the refresh timer, and when an interval is set ReloadBanners() moves on to
 * the next slot, with count_ choosing its kind.
 */
#include "kit/plinth/BannerMechanism.h"

#include "kit/plinth/CrossPromotionLink.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/RemoteValue.h"
#include "platform/core/Console.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"

namespace Tarnwick {

namespace {
// A function-local static is built on first use, so the registration below does not depend on
// initialization order.
gm::Ref<BannerMechanism>& Held() {
  static gm::Ref<BannerMechanism> instance;
  return instance;
}
const bool registered = gm::StaticRegistry::Register([] { Held() = nullptr; });
float Now() {
  return gm::Time::realtimeSinceStartup();
}
}  // namespace

BannerMechanism* BannerMechanism::Instance() {
  (void)registered;
  return Held().Get();
}

bool BannerMechanism::BannerOnScreen() {
  BannerMechanism* b = Instance();
  return b && b->bannerOnScreen_;
}

void BannerMechanism::OnCreate() {
  Held() = gm::Ref<BannerMechanism>(this);
  // Each of these outcomes ends a full-screen ad. Its start has no subscription here:
  // FullscreenAdShowed() has to be called directly.
  Plinth::InterstitialCloseEvent.Add(this, &BannerMechanism::AfterFullscreenAd);
  Plinth::InterstitialFailEvent.Add(this, &BannerMechanism::AfterFullscreenAd);
  Plinth::VideoCancelEvent.Add(this, &BannerMechanism::AfterFullscreenAd);
  Plinth::VideoFailEvent.Add(this, &BannerMechanism::AfterFullscreenAd);
  Plinth::VideoSuccessEvent.Add(this, &BannerMechanism::AfterFullscreenAd);
}

void BannerMechanism::OnUpdate() {
  if (timerRunning_ && Now() - timer_ > refreshTimer_) ReloadBanners();
}

void BannerMechanism::SetAdsProvider(IAdsProvider* provider) {
  // The provider is not owned: it must stay alive until another one or null is set, since this
  // line and HideBanner() still use it.
  if (adsProvider_) adsProvider_->BannerShowEvent.Remove(this, &BannerMechanism::CatchBanner);
  adsProvider_ = provider;
  if (!provider) return;
  provider->BannerShowEvent.Add(this, &BannerMechanism::CatchBanner);
  // The wait for the provider ends here: a banner asked for before it came is shown now, unless it was
  // hidden meanwhile or a full-screen ad is up (that ad's end shows it).
  bannerQueued_ = false;
  ShowWishedBanner();
}

void BannerMechanism::ShowWishedBanner() {
  if (bannerShouldBeShowed_ && !bannerOnScreen_ && !interstitialOnScreen_) ShowBanner();
}

void BannerMechanism::ShowBanner() {
  if (!Plinth::InitializationComplete() || interstitialOnScreen_) {
    bannerShouldBeShowed_ = true;
    return;
  }
  if (bannerOnScreen_) return;
  // Clears leftovers such as a kept cross-promotion banner, but also drops the wish, hence the
  // wish is set again right after.
  HideBanner(true);
  bannerShouldBeShowed_ = true;

  std::string refresh = Plinth::GetParameter("BannerRefreshTime");
  if (refresh.empty()) {
    refreshTimer_ = kDefaultRefresh;
  } else if (auto v = RemoteValue::ParseFloat(refresh)) {
    // Zero, negative or unusable periods would reload every frame.
    refreshTimer_ = *v > 0 ? static_cast<float>(*v) : kDefaultRefresh;
  } else {
    gm::Console::Warning("quoll banner time refresh parse error: '" + refresh + "' is not a number");
  }
  timerRunning_ = true;
  timer_ = Now();

  std::string interval = Plinth::GetParameter("QuollBannerInterval");
  if (interval.empty()) {
    interval_ = 0;
  } else if (auto v = RemoteValue::Parse(interval)) {
    interval_ = *v;
  } else {
    gm::Console::Warning("jes banner config parse error: '" + interval + "' is not an integer");
    interval_ = 0;
  }

  // With an interval of 3, counts 0, 3 and 6 show cross-promotion and 1, 2, 4 and 5 the provider's
  // banner; 0 turns cross-promotion off.
  if (interval_ > 0 && count_ % interval_ == 0) {
    ShowCpBanner();
    return;
  }
  if (adsProvider_) {
    adsProvider_->ShowBanner();
    bannerOnScreen_ = true;
    ++count_;
  } else {
    // Shown, and counted, when the facade hands the provider over.
    bannerQueued_ = true;
  }
}

void BannerMechanism::ShowCpBanner() {
  quollOnScreen_ = true;
  if (!currentlyDisplayedCrossPromoBanner_)
    currentlyDisplayedCrossPromoBanner_ = CrossPromotionLink::GetAd(CrossPromotionLink::AdUnit::Banner);
  if (currentlyDisplayedCrossPromoBanner_) {
    currentlyDisplayedCrossPromoBanner_->Shown.Add(this, &BannerMechanism::OnCpBannerShown);
    currentlyDisplayedCrossPromoBanner_->Show();
  }
  if (adsProvider_) adsProvider_->HideBanner();
  bannerOnScreen_ = true;
  ++count_;
}

void BannerMechanism::HideBanner(bool userAction) {
  // Sums the cross-promotion banner's time on screen over several showings. With a 20-second
  // period, 8 seconds leave it hidden for reuse; 13 more make 21, so it is destroyed and the next
  // such slot asks for a new one.
  if (quollOnScreen_) quollBannerTime_ += Now() - timer_;
  if (userAction) bannerShouldBeShowed_ = false;
  bannerOnScreen_ = false;
  quollOnScreen_ = false;
  timerRunning_ = false;
  if (currentlyDisplayedCrossPromoBanner_) {
    currentlyDisplayedCrossPromoBanner_->Shown.Remove(this, &BannerMechanism::OnCpBannerShown);
    if (quollBannerTime_ > refreshTimer_) {
      currentlyDisplayedCrossPromoBanner_->Destroy();
      currentlyDisplayedCrossPromoBanner_.reset();
      quollBannerTime_ = 0;
    } else {
      currentlyDisplayedCrossPromoBanner_->Hide();
    }
  }
  if (adsProvider_) adsProvider_->HideBanner();
}

void BannerMechanism::ReloadBanners() {
  if (interval_ == 0) {
    // The provider refreshes its own banner; only the timer restarts.
    timer_ = Now();
    return;
  }
  HideBanner(false);
  ShowBanner();
}

void BannerMechanism::FullscreenAdShowed() {
  interstitialOnScreen_ = true;
  // Passing false keeps the game's wish, so AfterFullscreenAd() can bring the banner back.
  if (bannerOnScreen_) HideBanner(false);
}

void BannerMechanism::AfterFullscreenAd() {
  interstitialOnScreen_ = false;
  ShowWishedBanner();
}

void BannerMechanism::CatchBanner() {
  // The provider may report its banner while a cross-promotion one is up; it is hidden so that the
  // two do not show together.
  if (quollOnScreen_ && adsProvider_) adsProvider_->HideBanner();
}

}  // namespace Tarnwick
