#pragma once
#include "kit/halvix/privacy/AdvertisingIdInfo.h"
#include "platform/android/JavaProxy.h"

namespace Halvix::AdvertisingId {

// The listener of the identifier request: AdvertisingIdInfoReceived(isLimitAdTrackingEnabled, id,
// errorMessage), from the native's thread. The info goes to the registered service on the main thread; an
// answer with an error message means the identifier is not supported and the status unknown.
class AndroidAdvertisingIdNativeProxy : public gm::android::JavaProxy {
 public:
  static constexpr const char* InterfaceName = "com.halvix.gaid.AdvertisingIdInfoListener";
  AndroidAdvertisingIdNativeProxy();

  static AdvertisingIdInfo BuildInfo(bool isLimitAdTrackingEnabled, const std::string& id,
                                     const std::string& errorMessage);
};

}  // namespace Halvix::AdvertisingId
