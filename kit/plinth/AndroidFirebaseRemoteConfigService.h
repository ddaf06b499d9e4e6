#pragma once
#include <cstdint>
#include <memory>

#include "kit/halvix/core/CoreService.h"
#include "kit/plinth/IFirebaseRemoteConfigService.h"

namespace gm::android {
class JavaObject;
}

namespace Halvix::Firebase::Android {

// Remote configuration over the native client "com.halvix.firebase.remoteconfig.FirebaseRemoteConfigWrapper".
// The client's callbacks arrive on its own threads; they are moved to the main thread before the dictionary
// or any event is touched.
class AndroidFirebaseRemoteConfigService
    : public CoreService,
      public IFirebaseRemoteConfigService,
      public std::enable_shared_from_this<AndroidFirebaseRemoteConfigService> {
 public:
  static constexpr int64_t MinimumFetchInterval = 3600;
  static constexpr const char* WrapperClass = "com.halvix.firebase.remoteconfig.FirebaseRemoteConfigWrapper";

  ~AndroidFirebaseRemoteConfigService() override;

  bool IsRemoteConfigInitialized() const override { return initialized_; }
  bool IsRemoteConfigLoaded() const override { return !remoteConfig_.empty(); }
  const Values& RemoteConfig() const override { return remoteConfig_; }
  void FetchRemoteConfig() override;

  // The native callbacks, main thread (the proxy moves them there).
  void OnFirebaseRemoteConfigInitializedSuccessful();
  void OnFetchSucceeded();
  void OnFetchFailed();

 protected:
  bool OnInitialize() override;
  void OnDeinitialize() override;

 private:
  void GetRemoteConfigData();

  std::shared_ptr<gm::android::JavaObject> remoteConfigJava_;
  Values remoteConfig_;
  bool initialized_ = false;
};

}  // namespace Halvix::Firebase::Android
