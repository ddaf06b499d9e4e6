#pragma once
#include <memory>
#include <string>

#include "kit/halvix/core/Log.h"
#include "kit/halvix/crosspromo/AndroidCallbackHandler.h"
#include "kit/halvix/crosspromo/WebViewAd.h"
#include "kit/halvix/crosspromo/WebViewAdController.h"
#include "platform/core/StaticRegistry.h"

namespace Halvix::CrossPromo {

// The interstitial and rewarded units share their event handling: between Initialize and Deinitialize the
// controller is current and takes the plugin's events (main thread: the listener carries them over), each
// finding its ad by identifier. Derived names the unit in its log lines (Kind, Title), says which events
// close the page (IsHideEvent) and what closing does to the ad (OnHidden).
template <class Derived, class Ad>
class FullScreenAdController : public WebViewAdController<Ad> {
 public:
  void Initialize() override {
    (void)registered_;
    current_ = static_cast<Derived*>(this);
  }
  void Deinitialize() override {
    if (current_ == this) current_ = nullptr;
    WebViewAdController<Ad>::Deinitialize();
  }

  static Derived* Current() { return current_; }
  // The one listener handed to the plugin.
  static std::shared_ptr<gm::android::JavaProxy> Listener() {
    static const auto listener = std::make_shared<AndroidCallbackHandler>(&FullScreenAdController::OnAdEvent);
    return listener;
  }
  // A plugin event (main thread).
  static void OnAdEvent(const std::string& adId, const std::string& eventId, const std::string& data) {
    Derived* controller = current_;
    if (!controller) {
      Log::Error(std::string("[CP] ") + Derived::Title + " event received, but the controller is not set!");
      return;
    }
    const bool hide = Derived::IsHideEvent(eventId);
    const char* what = eventId == "shown"   ? "an 'executed'"
                       : eventId == "click" ? "a 'clicked'"
                       : hide               ? "a 'hidden'"
                                            : nullptr;
    if (!what) {
      Log::Error("[CP] Unrecognized ad event " + eventId + " for " + Derived::Kind + " with id " + adId +
                 " and data: " + data);
      return;
    }
    std::shared_ptr<Ad> ad = controller->FindAd(adId);
    if (!ad) {
      Log::Warning(std::string("Received ") + what + " event for " + Derived::Kind +
                   " which is no longer available.");
      return;
    }
    if (eventId == "shown") {
      ad->OnExecuted(WebViewAd::ParseBool(data));
    } else if (eventId == "click") {
      ad->Click();
    } else {
      controller->RemoveAd(adId);
      Derived::OnHidden(*ad, data);
    }
  }

 private:
  inline static Derived* current_ = nullptr;
  inline static const bool registered_ = gm::StaticRegistry::Register([] { current_ = nullptr; });
};

}  // namespace Halvix::CrossPromo
