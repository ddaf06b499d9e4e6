#pragma once
#include <memory>
#include <set>
#include <string>

#include "kit/halvix/core/CoreService.h"
#include "kit/plinth/IFirebaseService.h"

namespace gm::android {
class JavaObject;
}

namespace Tarnwick {
class ConsentLink;
}

namespace Halvix::Firebase::Android {

// Analytics over the native wrapper "com.tarnwick.sdk.firebase.core.Analytics". The analytics consent
// switches collection: granted on, denied off, unknown off until decided; every later decision is applied
// too. A once-only event is marked sent ("event_<name>_tracked" = 1) only when a collecting backend took it;
// one asked for while collection is off goes out when it is switched on.
class AndroidFirebaseService : public CoreService,
                               public IFirebaseService,
                               public std::enable_shared_from_this<AndroidFirebaseService> {
 public:
  static constexpr const char* WrapperClass = "com.tarnwick.sdk.firebase.core.Analytics";
  static constexpr const char* ListenerInterface = "com.tarnwick.sdk.firebase.core.AnalyticsListener";
  static std::string TrackedKey(const std::string& eventName) { return "event_" + eventName + "_tracked"; }

  ~AndroidFirebaseService() override;

  void LogEvent(const std::string& eventName) override;
  void LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) override;
  void LogEventOnce(const std::string& eventName) override;
  void SetConsent(bool hasConsent) override;
  void SetUserId(const std::string& userID) override;
  void SetUserPropertyString(const std::string& name, const std::string& value) override;
  const std::string& AppInstanceId() const override { return appInstanceId_; }
  void SetAppInstanceId(const std::string& id) override { appInstanceId_ = id; }
  std::vector<std::type_index> StartAfter() const override;

  // The native listener's callback, on the main thread.
  void OnAppInstanceIdReceived(const std::string& id) { appInstanceId_ = id; }

 protected:
  bool OnInitialize() override;
  void OnDeinitialize() override;

 private:
  void ApplyConsent(int status);

  bool bound_ = false;
  std::shared_ptr<gm::android::JavaObject> instance_;
  std::string appInstanceId_;
  std::set<std::string> pendingOnce_;
  void Unsubscribe();
  // The consent link subscribed to (it may outlive the service).
  std::weak_ptr<Tarnwick::ConsentLink> consent_;
  uint64_t consentSub_ = 0;
};

}  // namespace Halvix::Firebase::Android
