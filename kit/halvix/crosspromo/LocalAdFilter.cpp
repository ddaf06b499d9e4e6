#include "kit/halvix/crosspromo/LocalAdFilter.h"

#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"
#include "platform/android/natives/PackageManagerNative.h"

namespace Halvix::CrossPromo {

bool LocalAdFilter::CanShowAd(const AdFilterArgs& args) {
  using namespace gm::android;
  // A launch intent for the package means the game is installed. Any failure of the query lets the ad
  // through.
  auto activity = JavaClass(PackageManagerNative::HostClassName)
                      .CallStatic("currentActivity")
                      .As<std::shared_ptr<JavaObject>>();
  if (!activity) return true;
  auto pm = activity->get()->Call("getPackageManager").As<std::shared_ptr<JavaObject>>();
  if (!pm) return true;
  JavaResult intent = pm->get()->Call("getLaunchIntentForPackage", {JavaValue(args.bundleId)});
  return !(intent.ok && JavaAs<std::shared_ptr<JavaObject>>(intent.value));
}

}  // namespace Halvix::CrossPromo
