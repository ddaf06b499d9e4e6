/*
 * Answers a request for the display's metrics with a new record built at the time of the call,
 * taking the size from the running engine and the densities from the settings. A record already
 * handed out does not follow later changes.
 */
#include "platform/android/natives/DisplayMetricsNative.h"

#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"
#include "platform/android/NativeSettings.h"
#include "platform/core/Engine.h"

namespace gm::android {

void DisplayMetricsNative::Register() {
  JavaClass::Define(ClassName, "current", [](const JavaArgs& args) {
    std::string why;
    if (!JavaArgsMatch<>(args, why)) return JavaResult::Fail(why);
    // There may be no engine yet; the size is then 0 by 0 while the densities are still filled in.
    Engine* engine = Engine::Current();
    const auto& display = NativeSettings::Current().display;
    return JavaResult::Ok(std::static_pointer_cast<JavaObject>(MakeJavaRecord(
        "android.util.DisplayMetrics", {{"widthPixels", int32_t{engine ? engine->screenWidth() : 0}},
                                        {"heightPixels", int32_t{engine ? engine->screenHeight() : 0}},
                                        {"xdpi", display.xdpi},
                                        {"ydpi", display.ydpi}})));
  });
}

}  // namespace gm::android
