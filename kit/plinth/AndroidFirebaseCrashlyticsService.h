#pragma once
#include <cstdint>
#include <memory>

#include "kit/halvix/core/CoreService.h"
#include "kit/plinth/IFirebaseCrashlyticsService.h"

namespace Tarnwick {
class ConsentLink;
}

namespace Halvix::Firebase::Android {

// Crash reports over the native class "com.tarnwick.sdk.firebase.FCrashlytics". The analytics consent
// switches collection: granted on, denied off, unknown off until decided; later decisions are applied too.
class AndroidFirebaseCrashlyticsService : public CoreService, public IFirebaseCrashlyticsService {
 public:
  static constexpr const char* NativeClass = "com.tarnwick.sdk.firebase.FCrashlytics";
  ~AndroidFirebaseCrashlyticsService() override;

  void SetCustomKey(const std::string& key, const std::string& value) override;
  void SetCustomKey(const std::string& key, int32_t value) override;
  void SetCustomKey(const std::string& key, float value) override;
  void SetCustomKey(const std::string& key, bool value) override;
  using IFirebaseCrashlyticsService::SetCustomKey;
  void LogMessage(const std::string& message) override;
  void SetUserId(const std::string& identifier) override;
  void LogException(const std::exception& exception) override;
  void SetCrashlyticsCollectionEnabled(bool enabled) override;
  std::vector<std::type_index> StartAfter() const override;

 protected:
  bool OnInitialize() override;
  void OnDeinitialize() override;

 private:
  bool bound_ = false;
  void Unsubscribe();
  // The consent link subscribed to (it may outlive the service).
  std::weak_ptr<Tarnwick::ConsentLink> consent_;
  uint64_t consentSub_ = 0;
};

}  // namespace Halvix::Firebase::Android
