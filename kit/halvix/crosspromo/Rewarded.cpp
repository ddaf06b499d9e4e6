/*
 * Supplies the rewarded unit's plugin class and listener and closes the ad with its result.
 */
#include "kit/halvix/crosspromo/Rewarded.h"

#include "kit/halvix/crosspromo/RewardedController.h"

namespace Halvix::CrossPromo {

const char* Rewarded::PluginClass() const {
  return RewardedController::PluginClass;
}
std::shared_ptr<gm::android::JavaProxy> Rewarded::Listener() const {
  return RewardedController::Listener();
}

void Rewarded::HideWithResult(bool granted) {
  MarkDestroyed();
  // Stored before the events, so handlers can already read GrantReward.
  grantReward_ = granted;
  HiddenWithResult.Raise(granted);
  Hidden.Raise();
}

}  // namespace Halvix::CrossPromo
