/*
 * Answers whether an app is installed along the chain of calls a device offers: current activity,
 * package manager, launch intent. Activity and package manager are made anew for each call and
 * hold no state; the answer comes from the settings' list of installed apps.
 */
#include "platform/android/natives/PackageManagerNative.h"

#include <algorithm>

#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"
#include "platform/android/NativeSettings.h"

namespace gm::android {

namespace {

std::shared_ptr<JavaObject> MakePackageManager() {
  auto pm = std::make_shared<JavaObject>("android.content.pm.PackageManager");
  pm->DefineMethod("getLaunchIntentForPackage", [](const JavaArgs& args) {
    std::string why;
    if (!JavaArgsMatch<std::string>(args, why)) return JavaResult::Fail("getLaunchIntentForPackage: " + why);
    const std::string id = *JavaAs<std::string>(args[0]);
    // Read at each query, so a changed list takes effect even for a package manager obtained
    // earlier.
    const auto& installed = NativeSettings::Current().installedApps;
    // The id must match an entry exactly, including case; a null object tells the caller that the
    // app is not installed.
    if (id.empty() || std::find(installed.begin(), installed.end(), id) == installed.end())
      return JavaResult::Ok(std::shared_ptr<JavaObject>());
    return JavaResult::Ok(MakeJavaRecord("android.content.Intent", {{"package", JavaValue(id)}}));
  });
  return pm;
}

}  // namespace

void PackageManagerNative::Register() {
  JavaClass::Define(HostClassName, "currentActivity", [](const JavaArgs&) {
    auto activity = std::make_shared<JavaObject>("android.app.Activity");
    activity->DefineMethod("getPackageManager",
                           [](const JavaArgs&) { return JavaResult::Ok(MakePackageManager()); });
    return JavaResult::Ok(activity);
  });
}

}  // namespace gm::android
