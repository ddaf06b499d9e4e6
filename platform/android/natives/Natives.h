#pragma once

namespace gm::android {

// Registers the desktop implementations of the device's native libraries with the bridge (once per
// process; their state is per engine run):
//   com.halvix.firebase.remoteconfig.FirebaseRemoteConfigWrapper  remote values (RemoteConfigNative)
//   com.halvix.gaid.GoogleAdvertisingId                           advertising identifier
//   (AdvertisingIdNative) com.tarnwick.privacy.PrivacyPopup                             the privacy dialog
//   (PrivacyPopupNative) java.util.Locale                                              the device locale
//   (LocaleNative) gm.android.ActivityHost                        the current activity and its package
//   manager (PackageManagerNative)
//   com.tarnwick.crosspromotion.WebView*  the cross-promotion web views (WebViewNative)
//   com.tarnwick.sdk.firebase.core.Analytics, com.tarnwick.sdk.firebase.FCrashlytics   analytics and crash
//   reports over the analytics backend (AnalyticsNative)
//   gm.android.DisplayMetrics                       the display's size and density (DisplayMetricsNative)
class Natives {
 public:
  static void Install();
};

}  // namespace gm::android
