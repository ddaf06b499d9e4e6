#pragma once
#include <string>

#include "kit/halvix/crosspromo/FullScreenAdController.h"
#include "kit/halvix/crosspromo/Rewarded.h"

namespace Halvix::CrossPromo {

// The rewarded unit: "hidden" (or "OnAdHidden") closes the ad with the reward its data grants.
class RewardedController : public FullScreenAdController<RewardedController, Rewarded> {
 public:
  static constexpr const char* PluginClass = "com.tarnwick.crosspromotion.WebViewRewarded";
  static constexpr const char* Kind = "rewarded";
  static constexpr const char* Title = "Rewarded";

  static bool IsHideEvent(const std::string& eventId) {
    return eventId == "hidden" || eventId == "OnAdHidden";
  }
  static void OnHidden(Rewarded& ad, const std::string& data) {
    ad.HideWithResult(WebViewAd::ParseBool(data));
  }
};

}  // namespace Halvix::CrossPromo
