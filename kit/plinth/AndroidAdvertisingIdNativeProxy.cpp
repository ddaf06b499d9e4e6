/*
 * Receives the native answer, checks its arguments, turns them into an AdvertisingIdInfo and
 * passes that to the registered service on the main thread. BuildInfo holds the mapping on its
 * own, so a request that fails before reaching the native side can produce the same kind of
 * answer.
 */
#include "kit/plinth/AndroidAdvertisingIdNativeProxy.h"

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ThreadUtility.h"
#include "kit/plinth/AdvertisingIdService.h"

namespace Halvix::AdvertisingId {

AdvertisingIdInfo AndroidAdvertisingIdNativeProxy::BuildInfo(bool isLimitAdTrackingEnabled,
                                                             const std::string& id,
                                                             const std::string& errorMessage) {
  AdvertisingIdInfo info;
  info.ErrorMessage = errorMessage;
  // The error message alone decides support: when it is set, the limit flag and the identifier are
  // ignored and Id stays unset.
  if (!errorMessage.empty()) {
    info.IsSupported = false;
    info.ConsentStatus = Privacy::ConsentStatus::Unknown;
    return info;
  }
  info.IsSupported = true;
  info.Id = id;
  info.ConsentStatus =
      isLimitAdTrackingEnabled ? Privacy::ConsentStatus::Denied : Privacy::ConsentStatus::Granted;
  return info;
}

AndroidAdvertisingIdNativeProxy::AndroidAdvertisingIdNativeProxy() : JavaProxy(InterfaceName) {
  On("AdvertisingIdInfoReceived", [](const gm::android::JavaArgs& args) {
    std::string why;
    // The std::get calls below rely on this check, since std::get throws when the variant holds
    // another type.
    if (!gm::android::JavaArgsMatch<bool, std::string, std::string>(args, why)) {
      Log::ErrorFormat("{0}::AdvertisingIdInfoReceived bad answer: {1}", "AndroidAdvertisingIdNativeProxy",
                       why);
      return;
    }
    const bool limited = std::get<bool>(args[0]);
    const std::string& error = std::get<std::string>(args[2]);
    // The identifier stays out of the log.
    Log::InfoFormat("{0}::AdvertisingIdInfoReceived isLimitAdTrackingEnabled: {1} id: {2} errorMessage: {3}",
                    "AndroidAdvertisingIdNativeProxy", limited ? "True" : "False",
                    std::get<std::string>(args[1]).empty() ? "(none)" : "(set)", error);
    AdvertisingIdInfo info = BuildInfo(limited, std::get<std::string>(args[1]), error);
    // The info is captured by value because the task can run after this call and its arguments are
    // gone. The service is looked up only then, and without one the answer is dropped.
    Utility::ThreadUtility::ExecuteOnMainThread([info] {
      if (auto service = Core::GetService<AdvertisingIdService>()) service->OnAdvertisingIdInfoReceived(info);
    });
  });
}

}  // namespace Halvix::AdvertisingId
