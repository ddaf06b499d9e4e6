#pragma once
#include <memory>
#include <string>

#include "kit/halvix/crosspromo/Banner.h"
#include "kit/halvix/crosspromo/WebViewAdController.h"

namespace gm::android {
class JavaProxy;
}

namespace Halvix::CrossPromo {

// The banner unit. Between Initialize and Deinitialize it is the current controller, which takes the
// plugin's events (main thread: the listener carries them over).
class BannerController : public WebViewAdController<Banner> {
 public:
  static constexpr const char* PluginClass = "com.tarnwick.crosspromotion.WebViewBanner";
  // The supported banner size, 320 by 50 once Initialize ran (the waterfall source reads it).
  static int SupportedWidth();
  static int SupportedHeight();

  void Initialize() override;
  void Deinitialize() override;

  static BannerController* Current();
  // The one listener handed to the plugin.
  static std::shared_ptr<gm::android::JavaProxy> Listener();
  // A plugin event (main thread).
  static void OnAdEvent(const std::string& adId, const std::string& eventId, const std::string& data);
};

}  // namespace Halvix::CrossPromo
