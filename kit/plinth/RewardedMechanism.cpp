/*
 * Chooses between the provider's video and the CP ad for each rewarded request and reports how it
 * ended. ShowRewarded stores the placement, which Settle later passes on with a failure, and after
 * a CP ad was hidden or failed to show, Settle loads the next one.
 */
#include "kit/plinth/RewardedMechanism.h"

namespace Tarnwick {

void RewardedMechanism::SetAdsProvider(IAdsProvider* provider) {
  // The first non-null provider stays; later calls are ignored, so the handlers are added only
  // once.
  if (adsProvider_ || !provider) return;
  adsProvider_ = provider;
  provider->VideoCachedSuccessfulEvent.Add(this, &RewardedMechanism::OnVideoCachedSuccessfulEvent);
  provider->VideoDisplayEvent.Add(this, &RewardedMechanism::OnVideoDisplayEvent);
  provider->VideoSuccessEvent.Add(this, &RewardedMechanism::OnVideoSuccessEvent);
  provider->VideoFailEvent.Add(this, &RewardedMechanism::OnVideoFailEvent);
  provider->VideoCanceledEvent.Add(this, &RewardedMechanism::OnVideoCanceledEvent);
  provider->VideoClickEvent.Add(this, &RewardedMechanism::OnVideoClickEvent);
}

bool RewardedMechanism::IsRewardedReady(const std::string& placement, bool withCP) {
  if (adsProvider_ && adsProvider_->IsVideoAvailable(placement)) return true;
  // The CP ad does not count as ready until a provider video has been started.
  if (!firstNonCPFired_) return false;
  if (withCP && !cpAd_) LoadCp();
  return cpAd_ != nullptr;
}

bool RewardedMechanism::IsRewardedShowed() {
  return adsProvider_ && adsProvider_->IsVideoShowed();
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
  lastPlacement_ = placement;
  // With cpInterval_ 3 and normalAdsCounter_ 2, 2 + 1 >= 3 holds and the CP ad goes first; if
  // ShowCp returns false, the provider is still tried.
  if (cpInterval_ > 0 && normalAdsCounter_ + 1 >= cpInterval_ && ShowCp()) return;
  if (adsProvider_ && adsProvider_->IsVideoAvailable(placement)) {
    firstNonCPFired_ = true;
    ++normalAdsCounter_;
    adsProvider_->ShowVideo(placement);
    return;
  }
  // An interval of 0 allows the CP ad only as this fallback; a negative one rules it out in both
  // places.
  if (cpInterval_ >= 0 && ShowCp()) return;
  FailAtEndOfFrame();
}

void RewardedMechanism::Settle(Outcome outcome) {
  switch (outcome) {
    case Outcome::Fail:
      VideoFailEvent.Raise(lastPlacement_);
      break;
    case Outcome::Hidden:
      if (cpAd_ && cpAd_->GrantReward())
        VideoSuccessEvent.Raise();
      else
        VideoCanceledEvent.Raise();
      LoadCp();
      break;
    case Outcome::ShowFailed:
      VideoFailEvent.Raise(lastPlacement_);
      LoadCp();
      break;
  }
}

}  // namespace Tarnwick
