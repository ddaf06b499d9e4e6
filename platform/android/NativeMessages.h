#pragma once
#include <string>
#include <string_view>

namespace gm::android {

// A component that takes messages that natives address to its scene object by name.
class NativeMessageReceiver {
 public:
  virtual ~NativeMessageReceiver() = default;
  // True when the component handles the method.
  virtual bool OnNativeMessage(std::string_view method, const std::string& argument) = 0;
};

// Messages from natives to named scene objects, as the device delivers them: sent from any thread, handed
// on the main thread at the next pump to every receiver component of the first active object of that name.
// A missing object or a method no receiver handles is logged, and the message is dropped.
class NativeMessages {
 public:
  static void Send(std::string objectName, std::string method, std::string argument);
  // Delivers now (main thread). False when nothing took it.
  static bool Deliver(const std::string& objectName, const std::string& method, const std::string& argument);
};

}  // namespace gm::android
