#include "kit/plinth/InterstitialMechanism.h"

#include "kit/halvix/core/Core.h"
#include "kit/plinth/BannerMechanism.h"
#include "kit/plinth/CrossPromotionLink.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/RemoteValue.h"

namespace Tarnwick {

namespace {
enum { kFail, kHidden, kShowFailed };
}

void InterstitialMechanism::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  if (auto remote = RemoteConfigLink::Get()) {
    if (remote->IsRemoteConfigLoaded()) GetConfiguration(remote->RemoteConfig());
    remoteSub_ = remote->RemoteConfigLoadingSucceeded.Subscribe(
        [this](const RemoteConfigLink::Values& v) { GetConfiguration(v); }, this);
  }
  Halvix::Core::WillDeinitialize.Add(this, &InterstitialMechanism::DeinitializeCrossPromo);
}

void InterstitialMechanism::OnDestroy() {
  DestroyCpInterstitial();
}

void InterstitialMechanism::SetAdsProvider(IAdsProvider* provider) {
  if (adsProvider_ || !provider) return;
  adsProvider_ = provider;
  provider->EndOfAdEvent.Add(this, &InterstitialMechanism::OnProviderClose);
  provider->InterstitialClickedEvent.Add(this, &InterstitialMechanism::OnProviderClick);
  provider->InterstitialDisplayEvent.Add(this, &InterstitialMechanism::OnProviderDisplay);
  provider->AdFailEvent.Add(this, &InterstitialMechanism::OnProviderFail);
}

void InterstitialMechanism::GetConfiguration(const RemoteConfigLink::Values&) {
  if (Plinth::GetParameter("CpInterstitialPossibleFirst") == "TRUE") firstNonCPFired_ = true;
  std::string interval = Plinth::GetParameter("QuollInterstitialInterval");
  if (interval.empty()) return;
  cpInterstitialInterval_ = RemoteValue::Parse(interval).value_or(0);
  if (cpInterstitialInterval_ > 0 && !cpInterstitial_ && firstNonCPFired_) LoadCpInterstitial();
}

void InterstitialMechanism::LoadCpInterstitial() {
  if (cpInterstitialInterval_ < 0) return;
  DestroyCpInterstitial();
  cpInterstitial_ = CrossPromotionLink::GetAd(CrossPromotionLink::AdUnit::Interstitial);
  if (!cpInterstitial_) return;
  cpInterstitial_->Clicked.Add(this, &InterstitialMechanism::OnProviderClick);
  cpInterstitial_->Shown.Add(this, &InterstitialMechanism::OnCpShown);
  cpInterstitial_->Hidden.Add(this, &InterstitialMechanism::OnCpHidden);
  cpInterstitial_->ShowFailed.Add(this, &InterstitialMechanism::OnCpShowFailed);
}

// Safe without an ad (core deinitialisation calls it whenever it comes).
void InterstitialMechanism::DestroyCpInterstitial() {
  if (!cpInterstitial_) return;
  cpInterstitial_->Clicked.Remove(this, &InterstitialMechanism::OnProviderClick);
  cpInterstitial_->Shown.Remove(this, &InterstitialMechanism::OnCpShown);
  cpInterstitial_->Hidden.Remove(this, &InterstitialMechanism::OnCpHidden);
  cpInterstitial_->ShowFailed.Remove(this, &InterstitialMechanism::OnCpShowFailed);
  cpInterstitial_->Destroy();
  cpInterstitial_.reset();
}

void InterstitialMechanism::DeinitializeCrossPromo() {
  DestroyCpInterstitial();
}

bool InterstitialMechanism::IsCpInterstitalReady() {
  if (cpInterstitial_) return true;
  LoadCpInterstitial();
  return cpInterstitial_ != nullptr;
}

bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) {
  if (adsProvider_ && adsProvider_->IsInterstitialReady(placement)) return true;
  if (!firstNonCPFired_) return false;
  return IsCpInterstitalReady();
}

void InterstitialMechanism::StartCachingInterstitial() {
  if (adsProvider_) adsProvider_->StartCachingInterstitial();
}

bool InterstitialMechanism::ShowCp() {
  if (!cpInterstitial_) LoadCpInterstitial();
  if (!cpInterstitial_) return false;
  normalAdsCounter_ = 0;
  cpInterstitial_->Show();
  return true;
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
  lastPlacement_ = placement;
  if (cpInterstitialInterval_ > 0 && normalAdsCounter_ + 1 >= cpInterstitialInterval_ && ShowCp()) {
    firstNonCPFired_ = true;
    return;
  }
  if (adsProvider_ && adsProvider_->IsInterstitialReady(placement)) {
    ++normalAdsCounter_;
    adsProvider_->ShowAdWithLocation(placement);
    return;
  }
  if (cpInterstitialInterval_ >= 0 && ShowCp()) return;
  StartRoutine(AtEndOfFrame(kFail));
}

void InterstitialMechanism::OnProviderClose() {
  RestoreBanner();
  InterstitialCloseEvent.Raise();
}

// The banner was put away for a cross-promotion interstitial without dropping the game's wish for it;
// it comes back whichever way that interstitial ends.
void InterstitialMechanism::RestoreBanner() {
  if (!showBannerAgain_) return;
  showBannerAgain_ = false;
  Plinth::ShowBanner();
}

void InterstitialMechanism::OnCpShown() {
  if (BannerMechanism::BannerOnScreen()) {
    if (auto* banner = BannerMechanism::Instance()) banner->HideBanner(false);
    showBannerAgain_ = true;
  }
  InterstitialDisplayEvent.Raise(lastPlacement_);
}

void InterstitialMechanism::OnCpHidden() {
  StartRoutine(AtEndOfFrame(kHidden));
}

void InterstitialMechanism::OnCpShowFailed() {
  StartRoutine(AtEndOfFrame(kShowFailed));
}

gm::Routine InterstitialMechanism::AtEndOfFrame(int what) {
  co_await gm::EndOfFrame();
  switch (what) {
    case kFail:
      InterstitialFailEvent.Raise();
      break;
    case kHidden:
      DestroyCpInterstitial();
      RestoreBanner();
      InterstitialCloseEvent.Raise();
      break;
    case kShowFailed:
      DestroyCpInterstitial();
      RestoreBanner();
      InterstitialFailEvent.Raise();
      break;
  }
}

}  // namespace Tarnwick
