#pragma once
#include <string>

#include "platform/core/Component.h"

namespace Gearmend {

// Opens an app's page in the store inside the game on platforms that have such a view; here there is none,
// so both operations do nothing.
class StoreNativeView : public gm::Component {
 public:
  static void ShowAppInStore(const std::string& appId);
  static void _ShowAppInStore(const std::string& appid, bool landscape);
};

}  // namespace Gearmend
