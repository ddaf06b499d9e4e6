#pragma once
#include <string>

#include "kit/halvix/crosspromo/FullScreenAdController.h"
#include "kit/halvix/crosspromo/Interstitial.h"

namespace Halvix::CrossPromo {

// The interstitial unit: "hidden" raises the ad's Hidden and marks it destroyed.
class InterstitialController : public FullScreenAdController<InterstitialController, Interstitial> {
 public:
  static constexpr const char* PluginClass = "com.tarnwick.crosspromotion.WebViewInterstitial";
  static constexpr const char* Kind = "interstitial";
  static constexpr const char* Title = "Interstitial";

  static bool IsHideEvent(const std::string& eventId) { return eventId == "hidden"; }
  static void OnHidden(Interstitial& ad, const std::string&) { ad.Hide(); }
};

}  // namespace Halvix::CrossPromo
