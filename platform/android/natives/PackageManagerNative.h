#pragma once

namespace gm::android {

// The desktop current activity: static currentActivity() of "gm.android.ActivityHost" answers an
// "android.app.Activity" whose getPackageManager() answers an "android.content.pm.PackageManager";
// getLaunchIntentForPackage(String) answers an "android.content.Intent" for a package the device has
// (NativeSettings::installedApps, from the settings' "installed_apps") and null for any other.
class PackageManagerNative {
 public:
  static constexpr const char* HostClassName = "gm.android.ActivityHost";

  static void Register();
};

}  // namespace gm::android
