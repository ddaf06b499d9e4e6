/*
 * Logs each address passed to Open and keeps it in a list behind one mutex; an empty address gets
 * a warning and no entry, and Opened returns a copy, so callers read it without the lock.
 */
#include "platform/android/UrlOpener.h"

#include <mutex>

#include "platform/core/Console.h"
#include "platform/core/StaticRegistry.h"

namespace gm {

namespace {
std::mutex mutex;
std::vector<std::string> opened;
const bool registered = StaticRegistry::Register([] {
  std::lock_guard lock(mutex);
  opened.clear();
});
}  // namespace

void UrlOpener::Open(const std::string& url) {
  (void)registered;
  if (url.empty()) {
    Console::Warning("Open URL: no address given, nothing opened");
    return;
  }
  {
    std::lock_guard lock(mutex);
    opened.push_back(url);
  }
  Console::Info("Open URL: " + url);
}

std::vector<std::string> UrlOpener::Opened() {
  std::lock_guard lock(mutex);
  return opened;
}

}  // namespace gm
