/*
 * Sends analytics events, user data and the consent choice as static calls to a Java wrapper,
 * while the wrapper's instance serves to set the listener and ask for the app instance id. bound_
 * guards the outgoing calls: without the wrapper class it stays false and they do nothing. Consent
 * reaches SetConsent() at start-up and on later changes, and a grant also retries the once-only
 * events waiting in pendingOnce_.
 */
#include "kit/plinth/AndroidFirebaseService.h"

#include <typeindex>

#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ThreadUtility.h"
#include "kit/halvix/privacy/IConsentService.h"
#include "kit/plinth/ConsentLink.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"
#include "platform/android/JavaProxy.h"
#include "platform/prefs/PreferenceStore.h"

namespace Halvix::Firebase::Android {

namespace {
using gm::android::JavaClass;
using gm::android::JavaValue;
using Tarnwick::ConsentLink;

// The listener the native client answers the app instance id through, from its own thread.
class Listener : public gm::android::JavaProxy {
 public:
  explicit Listener(std::weak_ptr<AndroidFirebaseService> service)
      : JavaProxy(AndroidFirebaseService::ListenerInterface) {
    On("AppInstanceIdReceived", [service](const gm::android::JavaArgs& args) {
      // A callback without a readable text argument is ignored. The text is taken out before the
      // hop, so the posted task needs no Java arguments.
      auto id = args.empty() ? std::nullopt : gm::android::JavaAs<std::string>(args[0]);
      if (!id) return;
      Utility::ThreadUtility::ExecuteOnMainThread([service, id = *id] {
        if (auto s = service.lock()) s->OnAppInstanceIdReceived(id);
      });
    });
  }
};

JavaValue ToJava(const AnalyticsValue& v) {
  return std::visit(
      [](const auto& x) -> JavaValue {
        using T = std::decay_t<decltype(x)>;
        // A monostate becomes "" and a float is widened to double, so 0.5f goes out as 0.5; other
        // types pass as they are.
        if constexpr (std::is_same_v<T, std::monostate>)
          return std::string();
        else if constexpr (std::is_same_v<T, float>)
          return static_cast<double>(x);
        else
          return x;
      },
      v);
}
}  // namespace

AndroidFirebaseService::~AndroidFirebaseService() {
  Unsubscribe();
}

std::vector<std::type_index> AndroidFirebaseService::StartAfter() const {
  return {typeid(Privacy::IConsentService)};
}

bool AndroidFirebaseService::OnInitialize() {
  JavaClass wrapper(WrapperClass);
  if (!wrapper.Exists()) {
    Log::ErrorFormat("{0} {1}: the analytics client is not available.", "AndroidFirebaseService",
                     "Initialize");
    return true;
  }
  bound_ = true;
  if (auto object = wrapper.CallStatic("getInstance").As<std::shared_ptr<gm::android::JavaObject>>()) {
    instance_ = *object;
    auto listener = std::make_shared<Listener>(weak_from_this());
    instance_->Call("setListener", {std::static_pointer_cast<gm::android::JavaProxy>(listener)});
    instance_->Call("getAppInstanceId");
  }
  auto consent = ConsentLink::Get();
  const int status = consent ? consent->GetConsentStatus(ConsentLink::Analytics) : ConsentLink::Unknown;
  ApplyConsent(status);
  // Every later decision is applied as well, so a denial given later switches collection off.
  if (consent) {
    consent_ = consent;
    consentSub_ = consent->ConsentStatusChanged.Subscribe([this](int type, int s) {
      // The type is tested as a bit mask, so a change covering several consents counts when the
      // analytics bit is among them.
      if (type & ConsentLink::Analytics) ApplyConsent(s);
    });
  }
  return true;
}

// The handler holds a bare this, so it must be removed before the service dies. OnDeinitialize()
// and the destructor both come here; after the first call consent_ is empty and the second finds
// nothing to remove.
void AndroidFirebaseService::Unsubscribe() {
  if (auto consent = consent_.lock()) consent->ConsentStatusChanged.Unsubscribe(consentSub_);
  consent_.reset();
  consentSub_ = 0;
}

void AndroidFirebaseService::OnDeinitialize() {
  Unsubscribe();
  instance_.reset();
  bound_ = false;
}

void AndroidFirebaseService::ApplyConsent(int status) {
  // Unknown matches neither test, so the client's present setting stays.
  if (status == ConsentLink::Granted) SetConsent(true);
  if (status == ConsentLink::Denied) SetConsent(false);
}

void AndroidFirebaseService::SetConsent(bool hasConsent) {
  if (!bound_) return;
  JavaClass(WrapperClass).CallStatic("setConsent", {hasConsent});
  if (!hasConsent) return;
  // The set is emptied before the retries because LogEventOnce() inserts a name again when the
  // event is not taken. Such names wait for the next grant instead of changing the set being
  // walked.
  auto pending = std::move(pendingOnce_);
  pendingOnce_.clear();
  for (const auto& name : pending) LogEventOnce(name);
}

void AndroidFirebaseService::LogEvent(const std::string& eventName) {
  if (bound_) JavaClass(WrapperClass).CallStatic("logEvent", {eventName});
}

void AndroidFirebaseService::LogEvent(const std::string& eventName, const AnalyticsParameters& parameters) {
  if (!bound_) return;
  std::vector<JavaValue> entries;
  for (const auto& [key, value] : parameters)
    entries.emplace_back(
        gm::android::MakeJavaRecord("android.os.Bundle$Entry", {{"key", key}, {"value", ToJava(value)}}));
  JavaClass(WrapperClass).CallStatic("logEvent", {eventName, gm::android::MakeJavaList(std::move(entries))});
}

void AndroidFirebaseService::LogEventOnce(const std::string& eventName) {
  if (!bound_) return;
  auto& prefs = gm::PreferenceStore::Instance();
  const std::string key = TrackedKey(eventName);
  if (prefs.GetInt(key, 0) == 1) return;
  // A missing or unreadable answer counts as not taken. For "level_1" a true answer stores 1 under
  // "event_level_1_tracked" and later calls return early; otherwise the name waits once, in memory
  // only.
  const bool taken = JavaClass(WrapperClass).CallStatic("logEvent", {eventName}).As<bool>().value_or(false);
  if (taken)
    prefs.SetInt(key, 1);
  else
    pendingOnce_.insert(eventName);
}

void AndroidFirebaseService::SetUserId(const std::string& userID) {
  if (bound_) JavaClass(WrapperClass).CallStatic("setUserId", {userID});
}

void AndroidFirebaseService::SetUserPropertyString(const std::string& name, const std::string& value) {
  if (bound_) JavaClass(WrapperClass).CallStatic("setUserProperty", {name, value});
}

}  // namespace Halvix::Firebase::Android
