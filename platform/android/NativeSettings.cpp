#include "platform/android/NativeSettings.h"

#include "platform/core/StaticRegistry.h"

namespace gm::android {

namespace {
NativeSettings current;
const bool registered = StaticRegistry::Register([] { current = NativeSettings{}; });
}  // namespace

NativeSettings& NativeSettings::Current() {
  (void)registered;
  return current;
}

}  // namespace gm::android
