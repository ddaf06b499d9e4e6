#pragma once
#include <memory>
#include <string>

#include "kit/plinth/IAd.h"
#include "kit/plinth/IAdsProvider.h"
#include "kit/plinth/RemoteConfigLink.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Tarnwick {

// Chooses for each interstitial request between the provider's interstitial and a cross-promotion one
// (every n-th turn by "QuollInterstitialInterval", and as the fallback), keeps the banner out of the way of
// a cross-promotion interstitial, and reports the outcome as one set of events.
class InterstitialMechanism : public gm::Component {
 public:
  void Initialize();
  IAdsProvider* AdsProvider() const { return adsProvider_; }
  void SetAdsProvider(IAdsProvider* provider);

  bool IsInterstitialReady(const std::string& placement);
  void ShowInterstitial(const std::string& placement);
  void StartCachingInterstitial();
  void LoadCpInterstitial();
  bool IsCpInterstitalReady();
  void DestroyCpInterstitial();
  void GetConfiguration(const RemoteConfigLink::Values& values);
  void DeinitializeCrossPromo();

  int cpInterstitialInterval() const { return cpInterstitialInterval_; }
  bool firstNonCPFired() const { return firstNonCPFired_; }

  gm::Event<> InterstitialCloseEvent;
  gm::Event<std::string> InterstitialDisplayEvent;
  gm::Event<> InterstitialClickEvent;
  gm::Event<> InterstitialFailEvent;

 protected:
  void OnDestroy() override;

 private:
  void OnProviderClose();
  void OnProviderClick() { InterstitialClickEvent.Raise(); }
  void OnProviderDisplay(std::string p) { InterstitialDisplayEvent.Raise(p); }
  void OnProviderFail() { InterstitialFailEvent.Raise(); }
  void OnCpShown();
  void OnCpHidden();
  void OnCpShowFailed();
  void RestoreBanner();
  bool ShowCp();
  gm::Routine AtEndOfFrame(int what);

  IAdsProvider* adsProvider_ = nullptr;
  std::shared_ptr<IAd> cpInterstitial_;
  int cpInterstitialInterval_ = 0;
  int normalAdsCounter_ = 0;
  bool firstNonCPFired_ = false;
  bool initialized_ = false;
  bool showBannerAgain_ = false;
  std::string lastPlacement_;
  uint64_t remoteSub_ = 0;
};

}  // namespace Tarnwick
