/*
 * Runs the cross-promotion side of a fullscreen ad. Initialize applies the remote rules already
 * loaded and subscribes to later fetches; the ad is loaded ahead when those rules allow, or on
 * demand by IsCpReady and ShowCp. Its outcomes pass through AtEndOfFrame to the subclass's Settle.
 */
#include "kit/plinth/FullscreenAdMechanism.h"

#include "kit/halvix/core/Core.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/RemoteValue.h"

namespace Tarnwick {

void FullscreenAdMechanism::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  if (auto remote = RemoteConfigLink::Get()) {
    if (remote->IsRemoteConfigLoaded()) GetConfiguration(remote->RemoteConfig());
    remoteSub_ = remote->RemoteConfigLoadingSucceeded.Subscribe(
        [this](const RemoteConfigLink::Values& v) { GetConfiguration(v); }, this);
  }
  Halvix::Core::WillDeinitialize.Add(this, &FullscreenAdMechanism::DeinitializeCrossPromo);
}

void FullscreenAdMechanism::OnDestroy() {
  DestroyCp();
}

void FullscreenAdMechanism::GetConfiguration(const RemoteConfigLink::Values&) {
  // This only switches the flag on; a later configuration without "TRUE" leaves it set.
  if (Plinth::GetParameter(kind_.possibleFirstKey) == "TRUE") firstNonCPFired_ = true;
  std::string interval = Plinth::GetParameter(kind_.intervalKey);
  if (interval.empty()) return;
  // Text that does not parse counts as 0, while an empty value has already returned and keeps the
  // earlier interval.
  cpInterval_ = RemoteValue::Parse(interval).value_or(0);
  if (cpInterval_ > 0 && !cpAd_ && firstNonCPFired_) LoadCp();
}

void FullscreenAdMechanism::LoadCp() {
  // An interval of 0 still passes, so the ad can serve as a fallback; -1 blocks loading
  // altogether.
  if (cpInterval_ < 0) return;
  DestroyCp();
  cpAd_ = CrossPromotionLink::GetAd(kind_.unit);
  if (!cpAd_) return;
  cpAd_->Clicked.Add(this, &FullscreenAdMechanism::CpClicked);
  cpAd_->Shown.Add(this, &FullscreenAdMechanism::CpShown);
  cpAd_->Hidden.Add(this, &FullscreenAdMechanism::CpHidden);
  cpAd_->ShowFailed.Add(this, &FullscreenAdMechanism::CpShowFailed);
}

// Safe without an ad (core deinitialisation calls it whenever it comes).
void FullscreenAdMechanism::DestroyCp() {
  if (!cpAd_) return;
  // The handlers go before Destroy, so nothing the ad raises while being destroyed reaches this
  // mechanism.
  cpAd_->Clicked.Remove(this, &FullscreenAdMechanism::CpClicked);
  cpAd_->Shown.Remove(this, &FullscreenAdMechanism::CpShown);
  cpAd_->Hidden.Remove(this, &FullscreenAdMechanism::CpHidden);
  cpAd_->ShowFailed.Remove(this, &FullscreenAdMechanism::CpShowFailed);
  cpAd_->Destroy();
  cpAd_.reset();
}

void FullscreenAdMechanism::DeinitializeCrossPromo() {
  DestroyCp();
}

bool FullscreenAdMechanism::IsCpReady() {
  if (cpAd_) return true;
  LoadCp();
  return cpAd_ != nullptr;
}

bool FullscreenAdMechanism::ShowCp() {
  if (!cpAd_) LoadCp();
  if (!cpAd_) return false;
  normalAdsCounter_ = 0;
  cpAd_->Show();
  return true;
}

gm::Routine FullscreenAdMechanism::AtEndOfFrame(Outcome outcome) {
  // Waiting lets the ad's event handler return first, so Settle does not run from inside that
  // event.
  co_await gm::EndOfFrame();
  Settle(outcome);
}

}  // namespace Tarnwick
