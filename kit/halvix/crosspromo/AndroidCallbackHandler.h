#pragma once
#include <functional>
#include <string>

#include "platform/android/JavaProxy.h"

namespace Halvix::CrossPromo {

// The web-view plugin's listener (com.tarnwick.crosspromotion.WebViewAdEventListener). The plugin calls
// OnAdEventReceived(adId, eventId, data) from its own thread; each call is carried to the main thread before
// the unit's handler sees it, so the ads, their queues and the mechanisms only ever run there.
class AndroidCallbackHandler : public gm::android::JavaProxy {
 public:
  static constexpr const char* InterfaceName = "com.tarnwick.crosspromotion.WebViewAdEventListener";
  using Handler =
      std::function<void(const std::string& adId, const std::string& eventId, const std::string& data)>;
  explicit AndroidCallbackHandler(Handler handler);
};

}  // namespace Halvix::CrossPromo
