/*
 * Routes plugin events for interstitials to the ad they name. Initialize makes one controller
 * current, the static OnAdEvent looks the ad up through it, and Deinitialize ends the routing.
 * Events arriving with no current controller are logged and dropped.
 */
#include "kit/halvix/crosspromo/InterstitialController.h"

#include "kit/halvix/core/Log.h"
#include "kit/halvix/crosspromo/AndroidCallbackHandler.h"
#include "platform/core/StaticRegistry.h"

namespace Halvix::CrossPromo {

namespace {
InterstitialController* current = nullptr;
const bool registered = gm::StaticRegistry::Register([] { current = nullptr; });
}  // namespace

void InterstitialController::Initialize() {
  (void)registered;
  current = this;
}

void InterstitialController::Deinitialize() {
  // Clears the pointer only if it is still ours, so a controller initialized later stays current
  // when an older one is deinitialized.
  if (current == this) current = nullptr;
  WebViewAdController::Deinitialize();
}

InterstitialController* InterstitialController::Current() {
  return current;
}

std::shared_ptr<gm::android::JavaProxy> InterstitialController::Listener() {
  // Created on the first call and shared by all later ones; it binds to the static handler, so it
  // outlives any single controller.
  static const auto listener = std::make_shared<AndroidCallbackHandler>(&InterstitialController::OnAdEvent);
  return listener;
}

void InterstitialController::OnAdEvent(const std::string& adId, const std::string& eventId,
                                       const std::string& data) {
  InterstitialController* controller = current;
  if (!controller) {
    Log::Error("[CP] Interstitial event received, but the controller is not set!");
    return;
  }
  // Doubles as the check for known events: a null label means the event is unrecognized.
  const char* what = eventId == "shown"    ? "an 'executed'"
                     : eventId == "click"  ? "a 'clicked'"
                     : eventId == "hidden" ? "a 'hidden'"
                                           : nullptr;
  if (!what) {
    Log::Error("[CP] Unrecognized ad event " + eventId + " for interstitial with id " + adId +
               " and data: " + data);
    return;
  }
  auto ad = controller->FindAd(adId);
  if (!ad) {
    Log::Warning(std::string("Received ") + what + " event for interstitial which is no longer available.");
    return;
  }
  if (eventId == "shown") {
    ad->OnExecuted(WebViewAd::ParseBool(data));
  } else if (eventId == "click") {
    ad->Click();
  } else {
    // Handlers hear Hidden while the controller can still find the ad; removal comes last.
    ad->Hidden.Raise();
    ad->MarkDestroyed();
    controller->RemoveAd(adId);
  }
}

}  // namespace Halvix::CrossPromo
