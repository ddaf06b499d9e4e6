#pragma once
#include <memory>
#include <string>

#include "kit/halvix/crosspromo/Interstitial.h"
#include "kit/halvix/crosspromo/WebViewAdController.h"

namespace gm::android {
class JavaProxy;
}

namespace Halvix::CrossPromo {

// The interstitial unit. Between Initialize and Deinitialize it is the current controller, which takes the
// plugin's events (main thread: the listener carries them over).
class InterstitialController : public WebViewAdController<Interstitial> {
 public:
  static constexpr const char* PluginClass = "com.tarnwick.crosspromotion.WebViewInterstitial";

  void Initialize() override;
  void Deinitialize() override;

  static InterstitialController* Current();
  // The one listener handed to the plugin.
  static std::shared_ptr<gm::android::JavaProxy> Listener();
  // A plugin event (main thread).
  static void OnAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
};

}  // namespace Halvix::CrossPromo
