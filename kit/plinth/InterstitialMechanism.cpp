#include "kit/plinth/InterstitialMechanism.h"

#include "kit/plinth/BannerMechanism.h"

namespace Tarnwick {

void InterstitialMechanism::SetAdsProvider(IAdsProvider* provider) {
  if (adsProvider_ || !provider) return;
  adsProvider_ = provider;
  provider->EndOfAdEvent.Add(this, &InterstitialMechanism::OnProviderClose);
  provider->InterstitialClickedEvent.Add(this, &InterstitialMechanism::OnProviderClick);
  provider->InterstitialDisplayEvent.Add(this, &InterstitialMechanism::OnProviderDisplay);
  provider->AdFailEvent.Add(this, &InterstitialMechanism::OnProviderFail);
}

bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) {
  if (adsProvider_ && adsProvider_->IsInterstitialReady(placement)) return true;
  if (!firstNonCPFired_) return false;
  return IsCpReady();
}

void InterstitialMechanism::StartCachingInterstitial() {
  if (adsProvider_) adsProvider_->StartCachingInterstitial();
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
  lastPlacement_ = placement;
  if (cpInterval_ > 0 && normalAdsCounter_ + 1 >= cpInterval_ && ShowCp()) {
    firstNonCPFired_ = true;
    return;
  }
  if (adsProvider_ && adsProvider_->IsInterstitialReady(placement)) {
    ++normalAdsCounter_;
    adsProvider_->ShowAdWithLocation(placement);
    return;
  }
  if (cpInterval_ >= 0 && ShowCp()) return;
  FailAtEndOfFrame();
}

void InterstitialMechanism::OnProviderClose() {
  InterstitialCloseEvent.Raise();
}

// The banner keeps out of the way as for any full-screen ad, also when the game asks for it meanwhile; the
// close or failure event brings back the banner the game still wants, and only that one.
void InterstitialMechanism::OnCpShown() {
  if (auto* banner = BannerMechanism::Instance()) banner->FullscreenAdShowed();
  InterstitialDisplayEvent.Raise(lastPlacement_);
}

void InterstitialMechanism::Settle(Outcome outcome) {
  switch (outcome) {
    case Outcome::Fail:
      InterstitialFailEvent.Raise();
      break;
    case Outcome::Hidden:
      DestroyCp();
      InterstitialCloseEvent.Raise();
      break;
    case Outcome::ShowFailed:
      DestroyCp();
      InterstitialFailEvent.Raise();
      break;
  }
}

}  // namespace Tarnwick
