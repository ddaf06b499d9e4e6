/*
 * Registers the desktop natives' bridge classes in one place, so that startup code needs a single
 * call before anything uses them.
 */
#include "platform/android/natives/Natives.h"

#include <mutex>

#include "platform/android/natives/AdvertisingIdNative.h"
#include "platform/android/natives/AnalyticsNative.h"
#include "platform/android/natives/DisplayMetricsNative.h"
#include "platform/android/natives/LocaleNative.h"
#include "platform/android/natives/PackageManagerNative.h"
#include "platform/android/natives/PrivacyPopupNative.h"
#include "platform/android/natives/RemoteConfigNative.h"
#include "platform/android/natives/WebViewNative.h"

namespace gm::android {

void Natives::Install() {
  // Repeated calls do nothing, and a caller on another thread waits until the first has finished
  // registering.
  static std::once_flag once;
  std::call_once(once, [] {
    RemoteConfigNative::Register();
    AdvertisingIdNative::Register();
    PrivacyPopupNative::Register();
    LocaleNative::Register();
    PackageManagerNative::Register();
    WebViewNative::Register();
    // Registers the crash-report class as well, so CrashlyticsNative needs no call of its own
    // here.
    AnalyticsNative::Register();
    DisplayMetricsNative::Register();
  });
}

}  // namespace gm::android
