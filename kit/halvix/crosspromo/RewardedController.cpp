/*
 * Routes the Java plugin's rewarded events to the ad they name. The callback is static and knows
 * no object, so it finds its controller through one file-wide pointer that Initialize sets and
 * Deinitialize clears.
 */
#include "kit/halvix/crosspromo/RewardedController.h"

#include "kit/halvix/core/Log.h"
#include "kit/halvix/crosspromo/AndroidCallbackHandler.h"
#include "platform/core/StaticRegistry.h"

namespace Halvix::CrossPromo {

namespace {
// Not owned: a controller must be deinitialised before it is destroyed.
RewardedController* current = nullptr;
const bool registered = gm::StaticRegistry::Register([] { current = nullptr; });
}  // namespace

void RewardedController::Initialize() {
  (void)registered;
  current = this;
}

void RewardedController::Deinitialize() {
  // A controller initialised later may have taken the place already and must keep it.
  if (current == this) current = nullptr;
  WebViewAdController::Deinitialize();
}

RewardedController* RewardedController::Current() {
  return current;
}

std::shared_ptr<gm::android::JavaProxy> RewardedController::Listener() {
  // One proxy for the whole process; it is bound to no controller, so it stays valid when the
  // controller changes.
  static const auto listener = std::make_shared<AndroidCallbackHandler>(&RewardedController::OnAdEvent);
  return listener;
}

void RewardedController::OnAdEvent(const std::string& adId, const std::string& eventId,
                                   const std::string& data) {
  RewardedController* controller = current;
  if (!controller) {
    Log::Error("[CP] Rewarded event received, but the controller is not set!");
    return;
  }
  const bool hidden = eventId == "hidden" || eventId == "OnAdHidden";
  const char* what = eventId == "shown"   ? "an 'executed'"
                     : eventId == "click" ? "a 'clicked'"
                     : hidden             ? "a 'hidden'"
                                          : nullptr;
  // Checked before the lookup, so an unknown event is an error even when its ad is gone.
  if (!what) {
    Log::Error("[CP] Unrecognized ad event " + eventId + " for rewarded with id " + adId +
               " and data: " + data);
    return;
  }
  auto ad = controller->FindAd(adId);
  if (!ad) {
    Log::Warning(std::string("Received ") + what + " event for rewarded which is no longer available.");
    return;
  }
  if (eventId == "shown") {
    ad->OnExecuted(WebViewAd::ParseBool(data));
  } else if (eventId == "click") {
    ad->Click();
  } else {
    // Removed first, so handlers of the hide events no longer find this ad in the controller. Only
    // data reading "true" grants the reward.
    controller->RemoveAd(adId);
    ad->HideWithResult(WebViewAd::ParseBool(data));
  }
}

}  // namespace Halvix::CrossPromo
