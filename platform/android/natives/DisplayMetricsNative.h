#pragma once

namespace gm::android {

// The desktop display: static current() of "gm.android.DisplayMetrics" answers an
// "android.util.DisplayMetrics" record with widthPixels and heightPixels (int, the engine's screen) and xdpi
// and ydpi (double, NativeSettings::display: a phone's density, or a tablet's with the settings' "tablet").
class DisplayMetricsNative {
 public:
  static constexpr const char* ClassName = "gm.android.DisplayMetrics";
  static constexpr double PhoneDpi = 420, TabletDpi = 160;
  static void Register();
};

}  // namespace gm::android
