#pragma once
#include <string>

namespace gm::android {

// The installed application's package identifier (fixed at build time, GM_APP_IDENTIFIER).
class AppPackage {
 public:
  static std::string Identifier();
};

}  // namespace gm::android
