#pragma once
#include <memory>
#include <mutex>

#include "platform/android/JavaObject.h"

namespace gm::android {

class JavaProxy;

// The desktop analytics client, "com.tarnwick.sdk.firebase.core.Analytics", over the analytics backend
// (platform/sdk AnalyticsBackend):
//   static logEvent(String name)                        queues the event; answers true when a collecting
//   static logEvent(String name, List bundle)           backend took it (false while collection is off);
//                                                       bundle: records with fields key (String) and value
//                                                       (boolean, int, long, double or String)
//   static setConsent(boolean)                          collection on or off
//   static setUserId(String), setUserProperty(String name, String value)
//   static getInstance()                                the client: setListener(proxy), getAppInstanceId()
//                                                       (answered through the listener's
//                                                       AppInstanceIdReceived(String), from the natives'
//                                                       thread)
// The static calls come from the main thread, as the kit makes them.
class AnalyticsNative : public JavaObject {
 public:
  static constexpr const char* ClassName = "com.tarnwick.sdk.firebase.core.Analytics";
  static constexpr const char* EntryClassName = "android.os.Bundle$Entry";
  static void Register();
  static std::shared_ptr<AnalyticsNative> Instance();

  AnalyticsNative();

 private:
  std::mutex mutex_;
  std::shared_ptr<JavaProxy> listener_;
};

// The desktop crash-report client, "com.tarnwick.sdk.firebase.FCrashlytics", over the same backend:
//   static setCustomKey(String key, boolean | int | long | double | String value)
//   static setCrashlyticsCollectionEnabled(boolean)
//   static logMessage(String), setUserId(String), logException(String message, String stackTrace)
// Custom keys and the user id are held while collection is off and reported once it is on.
class CrashlyticsNative {
 public:
  static constexpr const char* ClassName = "com.tarnwick.sdk.firebase.FCrashlytics";
  static void Register();
};

}  // namespace gm::android
