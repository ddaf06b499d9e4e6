#pragma once
#include <memory>
#include <string>

#include "kit/plinth/IAd.h"
#include "kit/plinth/IAdsProvider.h"
#include "kit/plinth/RemoteConfigLink.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Tarnwick {

// Chooses for each rewarded request between the provider's video and a cross-promotion video (every n-th
// turn by "QuollRewardedInterval", and as the fallback) and reports either outcome as one set of events.
class RewardedMechanism : public gm::Component {
 public:
  void Initialize();
  IAdsProvider* AdsProvider() const { return adsProvider_; }
  void SetAdsProvider(IAdsProvider* provider);

  bool IsRewardedReady(const std::string& placement, bool withCP);
  bool IsRewardedShowed();
  void ShowRewarded(const std::string& placement);
  bool IsCpRewardedReady();
  void LoadCpRewarded();
  void DestroyCpRewarded();
  void GetConfiguration(const RemoteConfigLink::Values& values);
  void DeinitializeCrossPromo();

  int cpRewardedInterval() const { return cpRewardedInterval_; }
  bool firstNonCPFired() const { return firstNonCPFired_; }

  gm::Event<> VideoCachedSuccessfulEvent;
  gm::Event<std::string> VideoDisplayEvent;
  gm::Event<> VideoSuccessEvent;
  gm::Event<std::string> VideoFailEvent;
  gm::Event<> VideoCanceledEvent;
  gm::Event<> VideoClickEvent;

 protected:
  void OnDestroy() override;

 private:
  void OnVideoCachedSuccessfulEvent() { VideoCachedSuccessfulEvent.Raise(); }
  void OnVideoDisplayEvent(std::string p) { VideoDisplayEvent.Raise(p); }
  void OnVideoSuccessEvent() { VideoSuccessEvent.Raise(); }
  void OnVideoFailEvent(std::string p) { VideoFailEvent.Raise(p); }
  void OnVideoCanceledEvent() { VideoCanceledEvent.Raise(); }
  void OnVideoClickEvent() { VideoClickEvent.Raise(); }
  void OnCpShown();
  void OnCpHidden();
  void OnCpShowFailed();
  bool ShowCp();
  gm::Routine AtEndOfFrame(int what);

  IAdsProvider* adsProvider_ = nullptr;
  std::shared_ptr<IAd> cpRewarded_;
  int cpRewardedInterval_ = 0;
  int normalAdsCounter_ = 0;
  bool firstNonCPFired_ = false;
  bool initialized_ = false;
  std::string lastPlacement_;
  uint64_t remoteSub_ = 0;
};

}  // namespace Tarnwick
