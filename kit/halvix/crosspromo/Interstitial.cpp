/*
 * Links the interstitial to its controller's plugin class and shared listener, and ends the ad in
 * Hide.
 */
#include "kit/halvix/crosspromo/Interstitial.h"

#include "kit/halvix/crosspromo/InterstitialController.h"

namespace Halvix::CrossPromo {

const char* Interstitial::PluginClass() const {
  return InterstitialController::PluginClass;
}
std::shared_ptr<gm::android::JavaProxy> Interstitial::Listener() const {
  return InterstitialController::Listener();
}

// Hidden handlers run before the ad is marked destroyed.
void Interstitial::Hide() {
  Hidden.Raise();
  MarkDestroyed();
}

}  // namespace Halvix::CrossPromo
