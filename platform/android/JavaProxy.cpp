/*
 * Routes a callback by name to the handler stored with On; a later On for the same name replaces
 * it.
 */
#include "platform/android/JavaProxy.h"

#include "platform/core/Console.h"

namespace gm::android {

bool JavaProxy::Invoke(std::string_view method, const JavaArgs& args) {
  Handler h;
  {
    std::lock_guard lock(mutex_);
    auto it = handlers_.find(method);
    // The copy lets the handler run without the lock, so it may invoke this proxy again.
    if (it != handlers_.end()) h = it->second;
  }
  if (!h) {
    Console::Error("Java: proxy of " + interfaceName_ + " does not implement '" + std::string(method) + "'");
    return false;
  }
  h(args);
  return true;
}

void JavaProxy::On(std::string method, Handler handler) {
  std::lock_guard lock(mutex_);
  handlers_[std::move(method)] = std::move(handler);
}

}  // namespace gm::android
