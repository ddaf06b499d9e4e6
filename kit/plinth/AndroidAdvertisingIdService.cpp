/*
 * Starts the native request with a new listener for each fetch. The listener delivers the answer
 * later, while a call that fails outright is answered here.
 */
#include "kit/plinth/AndroidAdvertisingIdService.h"

#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ReflectionUtility.h"
#include "kit/plinth/AndroidAdvertisingIdNativeProxy.h"
#include "platform/android/JavaClass.h"

namespace Halvix::AdvertisingId {

void AndroidAdvertisingIdService::FetchAdvertisingIdInfo() {
  Log::InfoFormat("{0}::FetchAdvertisingIdInfo", Utility::ReflectionUtility::NameOf(typeid(*this)));
  auto listener = std::make_shared<AndroidAdvertisingIdNativeProxy>();
  auto r =
      gm::android::JavaClass(NativeClass)
          .CallStatic("fetchAdvertisingIdInfo", {std::static_pointer_cast<gm::android::JavaProxy>(listener)});
  // This answer arrives before the function returns; a non-empty r.error makes BuildInfo report
  // the identifier as unsupported with status Unknown.
  if (!r.ok) {
    // No native library: answer as a device without an advertising identifier.
    OnAdvertisingIdInfoReceived(AndroidAdvertisingIdNativeProxy::BuildInfo(false, "", r.error));
  }
}

}  // namespace Halvix::AdvertisingId
