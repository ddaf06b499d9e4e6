/*
 * Controls the plugin's banner page through static Java calls.
 */
#include "kit/halvix/crosspromo/Banner.h"

#include "kit/halvix/core/Log.h"
#include "kit/halvix/crosspromo/BannerController.h"
#include "platform/android/JavaClass.h"

namespace Halvix::CrossPromo {

const char* Banner::PluginClass() const {
  return BannerController::PluginClass;
}
std::shared_ptr<gm::android::JavaProxy> Banner::Listener() const {
  return BannerController::Listener();
}

void Banner::Hide() {
  Log::Info("[CP] Hide banner");
  gm::android::JavaClass(PluginClass()).CallStatic("HideBanner");
  // Raised straight after the call, without waiting for the plugin; its own "hidden" event is
  // merely logged by BannerController.
  Hidden.Raise();
}

void Banner::Destroy() {
  // Marked first, so events that follow the unload find the banner already destroyed.
  MarkDestroyed();
  gm::android::JavaClass(PluginClass()).CallStatic("UnloadBanner");
}

}  // namespace Halvix::CrossPromo
