#pragma once
#include <string>

#include "kit/plinth/FullscreenAdMechanism.h"

namespace Tarnwick {

// Chooses for each rewarded request between the provider's video and a cross-promotion video (every n-th
// turn by "QuollRewardedInterval", and as the fallback) and reports either outcome as one set of events.
class RewardedMechanism : public FullscreenAdMechanism {
 public:
  RewardedMechanism()
      : FullscreenAdMechanism(
            {CrossPromotionLink::AdUnit::Rewarded, "CpRewardedPossibleFirst", "QuollRewardedInterval"}) {}
  void SetAdsProvider(IAdsProvider* provider);

  bool IsRewardedReady(const std::string& placement, bool withCP);
  bool IsRewardedShowed();
  void ShowRewarded(const std::string& placement);
  bool IsCpRewardedReady() { return IsCpReady(); }
  void LoadCpRewarded() { LoadCp(); }
  void DestroyCpRewarded() { DestroyCp(); }

  int cpRewardedInterval() const { return cpInterval_; }

  gm::Event<> VideoCachedSuccessfulEvent;
  gm::Event<std::string> VideoDisplayEvent;
  gm::Event<> VideoSuccessEvent;
  gm::Event<std::string> VideoFailEvent;
  gm::Event<> VideoCanceledEvent;
  gm::Event<> VideoClickEvent;

 protected:
  void OnCpClicked() override { VideoClickEvent.Raise(); }
  void OnCpShown() override { VideoDisplayEvent.Raise(lastPlacement_); }
  void Settle(Outcome outcome) override;

 private:
  void OnVideoCachedSuccessfulEvent() { VideoCachedSuccessfulEvent.Raise(); }
  void OnVideoDisplayEvent(std::string p) { VideoDisplayEvent.Raise(p); }
  void OnVideoSuccessEvent() { VideoSuccessEvent.Raise(); }
  void OnVideoFailEvent(std::string p) { VideoFailEvent.Raise(p); }
  void OnVideoCanceledEvent() { VideoCanceledEvent.Raise(); }
  void OnVideoClickEvent() { VideoClickEvent.Raise(); }
};

}  // namespace Tarnwick
