/*
 * Routes the plugin's banner events to the ad they name. Initialize makes a controller current,
 * and the shared listener passes events to the static OnAdEvent, which looks the banner up in that
 * controller. The current pointer does not own its controller, so Deinitialize must run before the
 * controller is destroyed.
 */
#include "kit/halvix/crosspromo/BannerController.h"

#include "kit/halvix/core/Log.h"
#include "kit/halvix/crosspromo/AndroidCallbackHandler.h"
#include "platform/core/StaticRegistry.h"

namespace Halvix::CrossPromo {

namespace {
BannerController* current = nullptr;
int width = 0, height = 0;
const bool registered = gm::StaticRegistry::Register([] {
  current = nullptr;
  width = height = 0;
});
}  // namespace

void BannerController::Initialize() {
  (void)registered;
  // A size that is already set survives a second Initialize.
  if (width == 0 || height == 0) {
    width = 320;
    height = 50;
  }
  current = this;
}

void BannerController::Deinitialize() {
  // The comparison keeps an older controller from clearing a newer one that has since become
  // current.
  if (current == this) current = nullptr;
  WebViewAdController::Deinitialize();
}

BannerController* BannerController::Current() {
  return current;
}
int BannerController::SupportedWidth() {
  return width;
}
int BannerController::SupportedHeight() {
  return height;
}

std::shared_ptr<gm::android::JavaProxy> BannerController::Listener() {
  // Bound to a static function rather than an instance, so one listener serves successive
  // controllers.
  static const auto listener = std::make_shared<AndroidCallbackHandler>(&BannerController::OnAdEvent);
  return listener;
}

void BannerController::OnAdEvent(const std::string& adId, const std::string& eventId,
                                 const std::string& data) {
  BannerController* controller = current;
  if (!controller) {
    Log::Error("[CP] Banner event received, but the controller is not set!");
    return;
  }
  const bool known = eventId == "shown" || eventId == "click" || eventId == "hidden" ||
                     eventId == "override" || eventId == "unloaded";
  if (!known) {
    Log::Error("[CP] Unrecognized ad event " + eventId + " for banner with id " + adId +
               " and data: " + data);
    return;
  }
  auto banner = controller->FindAd(adId);
  if (!banner) return;  // a banner the game no longer knows
  if (eventId == "shown") {
    banner->OnExecuted(WebViewAd::ParseBool(data));
  } else if (eventId == "click") {
    banner->Click();
  } else if (eventId == "hidden") {
    Log::Info("[CP] Banner hidden.");
  } else if (eventId == "override") {
    Log::Warning("[CP] You've shown another banner w/o properly destroying previous banner.");
    // Marks the replaced banner but keeps it registered; the "unloaded" event is what removes it.
    banner->MarkDestroyed();
  } else {
    // Can only be "unloaded", as other names were turned away above.
    controller->RemoveAd(adId);
  }
}

}  // namespace Halvix::CrossPromo
