/*
 * Supplies the names, plugin class and listener that tell an interstitial apart from other
 * WebViewAd kinds, plus its own Hide.
 */
#pragma once
#include "kit/halvix/crosspromo/WebViewAd.h"

namespace Halvix::CrossPromo {

class Interstitial : public WebViewAd {
 public:
  static constexpr AdUnit Unit = AdUnit::Interstitial;
  Interstitial(const AdData& element, const std::string& placement, std::weak_ptr<AdServices> services)
      : WebViewAd(Unit, element, placement, std::move(services)) {}

  // Raises Hidden and marks destroyed; the plugin closes its page itself.
  void Hide() override;

 protected:
  const char* KindName() const override { return "interstitial"; }
  // Defined in the .cpp because InterstitialController.h includes this header, so including it
  // back here would make a cycle.
  const char* PluginClass() const override;
  const char* ShowMethod() const override { return "ShowInterstitial"; }
  std::shared_ptr<gm::android::JavaProxy> Listener() const override;
};

}  // namespace Halvix::CrossPromo
