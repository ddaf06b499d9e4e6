#pragma once
#include <string>

#include "kit/plinth/FullscreenAdMechanism.h"

namespace Tarnwick {

// Chooses for each interstitial request between the provider's interstitial and a cross-promotion one
// (every n-th turn by "QuollInterstitialInterval", and as the fallback), keeps the banner out of the way of
// a cross-promotion interstitial, and reports the outcome as one set of events.
class InterstitialMechanism : public FullscreenAdMechanism {
 public:
  InterstitialMechanism()
      : FullscreenAdMechanism({CrossPromotionLink::AdUnit::Interstitial, "CpInterstitialPossibleFirst",
                               "QuollInterstitialInterval"}) {}
  void SetAdsProvider(IAdsProvider* provider);

  bool IsInterstitialReady(const std::string& placement);
  void ShowInterstitial(const std::string& placement);
  void StartCachingInterstitial();
  void LoadCpInterstitial() { LoadCp(); }
  bool IsCpInterstitalReady() { return IsCpReady(); }
  void DestroyCpInterstitial() { DestroyCp(); }

  int cpInterstitialInterval() const { return cpInterval_; }

  gm::Event<> InterstitialCloseEvent;
  gm::Event<std::string> InterstitialDisplayEvent;
  gm::Event<> InterstitialClickEvent;
  gm::Event<> InterstitialFailEvent;

 protected:
  void OnCpClicked() override { InterstitialClickEvent.Raise(); }
  void OnCpShown() override;
  void Settle(Outcome outcome) override;

 private:
  void OnProviderClose();
  void OnProviderClick() { InterstitialClickEvent.Raise(); }
  void OnProviderDisplay(std::string p) { InterstitialDisplayEvent.Raise(p); }
  void OnProviderFail() { InterstitialFailEvent.Raise(); }
};

}  // namespace Tarnwick
