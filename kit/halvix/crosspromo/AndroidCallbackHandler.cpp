/*
 * Checks the arguments of a Java call and posts them to the main thread for the given handler;
 * malformed calls are logged and dropped.
 */
#include "kit/halvix/crosspromo/AndroidCallbackHandler.h"

#include "kit/halvix/core/Log.h"
#include "kit/halvix/core/ThreadUtility.h"

namespace Halvix::CrossPromo {

AndroidCallbackHandler::AndroidCallbackHandler(Handler handler) : JavaProxy(InterfaceName) {
  On("OnAdEventReceived", [handler = std::move(handler)](const gm::android::JavaArgs& args) {
    std::string why;
    if (!gm::android::JavaArgsMatch<std::string, std::string, std::string>(args, why)) {
      Log::ErrorFormat("[CP] Malformed web-view event: {0}", why);
      return;
    }
    // The handler and strings are captured by value, because the task may run after this call and
    // its args are gone.
    Utility::ThreadUtility::ExecuteOnMainThread(
        [handler, id = std::get<std::string>(args[0]), event = std::get<std::string>(args[1]),
         data = std::get<std::string>(args[2])] { handler(id, event, data); });
  });
}

}  // namespace Halvix::CrossPromo
