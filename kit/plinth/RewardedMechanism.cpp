#include "kit/plinth/RewardedMechanism.h"

#include "kit/halvix/core/Core.h"
#include "kit/plinth/CrossPromotionLink.h"
#include "kit/plinth/Plinth.h"
#include "kit/plinth/RemoteValue.h"

namespace Tarnwick {

namespace {
enum { kFail, kHidden, kShowFailed };
}

void RewardedMechanism::Initialize() {
  if (initialized_) return;
  initialized_ = true;
  if (auto remote = RemoteConfigLink::Get()) {
    if (remote->IsRemoteConfigLoaded()) GetConfiguration(remote->RemoteConfig());
    remoteSub_ = remote->RemoteConfigLoadingSucceeded.Subscribe(
        [this](const RemoteConfigLink::Values& v) { GetConfiguration(v); }, this);
  }
  Halvix::Core::WillDeinitialize.Add(this, &RewardedMechanism::DeinitializeCrossPromo);
}

void RewardedMechanism::OnDestroy() {
  DestroyCpRewarded();
}

void RewardedMechanism::SetAdsProvider(IAdsProvider* provider) {
  if (adsProvider_ || !provider) return;
  adsProvider_ = provider;
  provider->VideoCachedSuccessfulEvent.Add(this, &RewardedMechanism::OnVideoCachedSuccessfulEvent);
  provider->VideoDisplayEvent.Add(this, &RewardedMechanism::OnVideoDisplayEvent);
  provider->VideoSuccessEvent.Add(this, &RewardedMechanism::OnVideoSuccessEvent);
  provider->VideoFailEvent.Add(this, &RewardedMechanism::OnVideoFailEvent);
  provider->VideoCanceledEvent.Add(this, &RewardedMechanism::OnVideoCanceledEvent);
  provider->VideoClickEvent.Add(this, &RewardedMechanism::OnVideoClickEvent);
}

void RewardedMechanism::GetConfiguration(const RemoteConfigLink::Values&) {
  if (Plinth::GetParameter("CpRewardedPossibleFirst") == "TRUE") firstNonCPFired_ = true;
  std::string interval = Plinth::GetParameter("QuollRewardedInterval");
  if (interval.empty()) return;
  cpRewardedInterval_ = RemoteValue::Parse(interval).value_or(0);
  if (cpRewardedInterval_ > 0 && !cpRewarded_ && firstNonCPFired_) LoadCpRewarded();
}

void RewardedMechanism::LoadCpRewarded() {
  if (cpRewardedInterval_ < 0) return;
  DestroyCpRewarded();
  cpRewarded_ = CrossPromotionLink::GetAd(CrossPromotionLink::AdUnit::Rewarded);
  if (!cpRewarded_) return;
  cpRewarded_->Clicked.Add(this, &RewardedMechanism::OnVideoClickEvent);
  cpRewarded_->Shown.Add(this, &RewardedMechanism::OnCpShown);
  cpRewarded_->Hidden.Add(this, &RewardedMechanism::OnCpHidden);
  cpRewarded_->ShowFailed.Add(this, &RewardedMechanism::OnCpShowFailed);
}

void RewardedMechanism::DestroyCpRewarded() {
  if (!cpRewarded_) return;
  cpRewarded_->Clicked.Remove(this, &RewardedMechanism::OnVideoClickEvent);
  cpRewarded_->Shown.Remove(this, &RewardedMechanism::OnCpShown);
  cpRewarded_->Hidden.Remove(this, &RewardedMechanism::OnCpHidden);
  cpRewarded_->ShowFailed.Remove(this, &RewardedMechanism::OnCpShowFailed);
  cpRewarded_->Destroy();
  cpRewarded_.reset();
}

void RewardedMechanism::DeinitializeCrossPromo() {
  DestroyCpRewarded();
}

bool RewardedMechanism::IsCpRewardedReady() {
  if (cpRewarded_) return true;
  LoadCpRewarded();
  return cpRewarded_ != nullptr;
}

bool RewardedMechanism::IsRewardedReady(const std::string& placement, bool withCP) {
  if (adsProvider_ && adsProvider_->IsVideoAvailable(placement)) return true;
  if (!firstNonCPFired_) return false;
  if (withCP && !cpRewarded_) LoadCpRewarded();
  return cpRewarded_ != nullptr;
}

bool RewardedMechanism::IsRewardedShowed() {
  return adsProvider_ && adsProvider_->IsVideoShowed();
}

bool RewardedMechanism::ShowCp() {
  if (!cpRewarded_) LoadCpRewarded();
  if (!cpRewarded_) return false;
  normalAdsCounter_ = 0;
  cpRewarded_->Show();
  return true;
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
  lastPlacement_ = placement;
  if (cpRewardedInterval_ > 0 && normalAdsCounter_ + 1 >= cpRewardedInterval_ && ShowCp()) return;
  if (adsProvider_ && adsProvider_->IsVideoAvailable(placement)) {
    firstNonCPFired_ = true;
    ++normalAdsCounter_;
    adsProvider_->ShowVideo(placement);
    return;
  }
  if (cpRewardedInterval_ >= 0 && ShowCp()) return;
  StartRoutine(AtEndOfFrame(kFail));
}

gm::Routine RewardedMechanism::AtEndOfFrame(int what) {
  co_await gm::EndOfFrame();
  switch (what) {
    case kFail:
      VideoFailEvent.Raise(lastPlacement_);
      break;
    case kHidden: {
      bool granted = cpRewarded_ && cpRewarded_->GrantReward();
      if (granted)
        VideoSuccessEvent.Raise();
      else
        VideoCanceledEvent.Raise();
      LoadCpRewarded();
      break;
    }
    case kShowFailed:
      VideoFailEvent.Raise(lastPlacement_);
      LoadCpRewarded();
      break;
  }
}

void RewardedMechanism::OnCpShown() {
  VideoDisplayEvent.Raise(lastPlacement_);
}

void RewardedMechanism::OnCpHidden() {
  StartRoutine(AtEndOfFrame(kHidden));
}

void RewardedMechanism::OnCpShowFailed() {
  StartRoutine(AtEndOfFrame(kShowFailed));
}

}  // namespace Tarnwick
