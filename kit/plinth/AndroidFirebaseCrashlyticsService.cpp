/*
 * Forwards crash-report calls to the native client and ties its collection switch to the analytics
 * consent. OnInitialize binds the service, applies the current consent and subscribes to changes.
 * The reporting methods do nothing unless the service is bound, so callers need no check of their
 * own before initialization or after deinitialization.
 */
#include "kit/plinth/AndroidFirebaseCrashlyticsService.h"

#include <typeindex>
#include <typeinfo>

#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ReflectionUtility.h"
#include "kit/halvix/privacy/IConsentService.h"
#include "kit/plinth/ConsentLink.h"
#include "platform/android/JavaClass.h"

namespace Halvix::Firebase::Android {

namespace {
using gm::android::JavaClass;
using Tarnwick::ConsentLink;

void Call(const char* method, const gm::android::JavaArgs& args) {
  JavaClass(AndroidFirebaseCrashlyticsService::NativeClass).CallStatic(method, args);
}
}  // namespace

// The subscribed handler holds this, so it must be removed even when OnDeinitialize never ran.
AndroidFirebaseCrashlyticsService::~AndroidFirebaseCrashlyticsService() {
  Unsubscribe();
}

// The consent service comes first because OnInitialize reads the consent status right away.
std::vector<std::type_index> AndroidFirebaseCrashlyticsService::StartAfter() const {
  return {typeid(Privacy::IConsentService)};
}

bool AndroidFirebaseCrashlyticsService::OnInitialize() {
  if (!JavaClass(NativeClass).Exists()) {
    Log::ErrorFormat("{0} {1}: the crash-report client is not available.",
                     "AndroidFirebaseCrashlyticsService", "Initialize");
    // A missing client still counts as initialized; bound_ stays false, which turns the later
    // calls into no-ops.
    return true;
  }
  // Must be set before apply runs, because SetCrashlyticsCollectionEnabled does nothing while
  // unbound.
  bound_ = true;
  auto consent = ConsentLink::Get();
  // Only Granted and Denied touch the switch; any other status, such as Unknown, leaves the
  // client's setting as it is.
  auto apply = [this](int status) {
    if (status == ConsentLink::Granted) SetCrashlyticsCollectionEnabled(true);
    if (status == ConsentLink::Denied) SetCrashlyticsCollectionEnabled(false);
  };
  apply(consent ? consent->GetConsentStatus(ConsentLink::Analytics) : ConsentLink::Unknown);
  if (consent) {
    consent_ = consent;
    // The type is a bit mask, so one change can cover several consents; those without the
    // analytics bit are ignored.
    consentSub_ = consent->ConsentStatusChanged.Subscribe([apply](int type, int status) {
      if (type & ConsentLink::Analytics) apply(status);
    });
  }
  return true;
}

// May run twice, from OnDeinitialize and then the destructor: after the first run consent_ is
// empty and the second finds nothing to remove.
void AndroidFirebaseCrashlyticsService::Unsubscribe() {
  if (auto consent = consent_.lock()) consent->ConsentStatusChanged.Unsubscribe(consentSub_);
  consent_.reset();
  consentSub_ = 0;
}

void AndroidFirebaseCrashlyticsService::OnDeinitialize() {
  Unsubscribe();
  bound_ = false;
}

void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, const std::string& value) {
  if (bound_) Call("setCustomKey", {key, value});
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, int32_t value) {
  if (bound_) Call("setCustomKey", {key, value});
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, float value) {
  // Widened to double for the native call, unlike the integer and boolean overloads, which pass
  // their value as it is.
  if (bound_) Call("setCustomKey", {key, static_cast<double>(value)});
}
void AndroidFirebaseCrashlyticsService::SetCustomKey(const std::string& key, bool value) {
  if (bound_) Call("setCustomKey", {key, value});
}
void AndroidFirebaseCrashlyticsService::LogMessage(const std::string& message) {
  if (bound_) Call("logMessage", {message});
}
void AndroidFirebaseCrashlyticsService::SetUserId(const std::string& identifier) {
  if (bound_) Call("setUserId", {identifier});
}
// typeid on the reference gives the thrown object's own class, so a std::runtime_error isn't
// reported as a plain std::exception.
void AndroidFirebaseCrashlyticsService::LogException(const std::exception& exception) {
  if (bound_)
    Call("logException",
         {Utility::ReflectionUtility::NameOf(typeid(exception)) + ": " + exception.what(), std::string()});
}
void AndroidFirebaseCrashlyticsService::SetCrashlyticsCollectionEnabled(bool enabled) {
  if (bound_) Call("setCrashlyticsCollectionEnabled", {enabled});
}

}  // namespace Halvix::Firebase::Android
