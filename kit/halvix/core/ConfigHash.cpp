/*
 * Hands out the GM_CORE_CONFIG_MD5 macro as a string, computing nothing at run time.
 */
#include "kit/halvix/core/ConfigHash.h"

#ifndef GM_CORE_CONFIG_MD5
#error "GM_CORE_CONFIG_MD5 is set by the module's CMakeLists from assets/Core/config.json"
#endif

namespace Halvix::Data::Config {

const char* ConfigHash::HashValue() {
  return GM_CORE_CONFIG_MD5;
}

}  // namespace Halvix::Data::Config
