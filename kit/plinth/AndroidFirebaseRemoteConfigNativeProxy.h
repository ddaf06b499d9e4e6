#pragma once
#include <memory>

#include "platform/android/JavaProxy.h"

namespace Halvix::Firebase::Android {

class AndroidFirebaseRemoteConfigService;

// The listener the native client calls (InitializeSucceeded, FetchSucceeded, FetchFailed), from any
// thread: each callback is forwarded to the service on the main thread, and dropped once the service is gone.
class AndroidFirebaseRemoteConfigNativeProxy : public gm::android::JavaProxy {
 public:
  static constexpr const char* InterfaceName = "com.halvix.firebase.remoteconfig.RemoteConfigListener";
  explicit AndroidFirebaseRemoteConfigNativeProxy(std::weak_ptr<AndroidFirebaseRemoteConfigService> service);

 private:
  std::weak_ptr<AndroidFirebaseRemoteConfigService> service_;
};

}  // namespace Halvix::Firebase::Android
