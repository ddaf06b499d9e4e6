#pragma once
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/android/JavaValue.h"

namespace gm::android {

// A listener object handed to a native: it implements a Java interface (by name) whose callbacks the
// native invokes by method name, usually from one of its own threads. The kit side defines the callbacks it
// answers; one it does not know is logged as an error and ignored. Handlers run on the caller's thread: a
// proxy that touches engine state moves to the main thread itself.
class JavaProxy {
 public:
  using Handler = std::function<void(const JavaArgs&)>;

  explicit JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
  virtual ~JavaProxy() = default;
  JavaProxy(const JavaProxy&) = delete;
  JavaProxy& operator=(const JavaProxy&) = delete;

  const std::string& InterfaceName() const { return interfaceName_; }

  // Called by natives. False (and an error line) for a callback the proxy does not implement.
  bool Invoke(std::string_view method, const JavaArgs& args = {});

 protected:
  void On(std::string method, Handler handler);

 private:
  std::string interfaceName_;
  std::mutex mutex_;
  std::map<std::string, Handler, std::less<>> handlers_;
};

}  // namespace gm::android
