/*
 * Returns the build constant GM_APP_IDENTIFIER as a new string.
 */
#include "platform/android/AppPackage.h"

namespace gm::android {

std::string AppPackage::Identifier() {
  return GM_APP_IDENTIFIER;
}

}  // namespace gm::android
