#pragma once
#include <cstdint>

namespace Halvix::Utility {

// The folder a relative path is resolved against.
enum class TargetDirectory : int32_t {
  Global = 0,              // the path is used unchanged
  DataPath = 1,            // the application's data (read-only here)
  PersistentDataPath = 2,  // saved state
  Cache = 3,               // throw-away files
  StreamingAssets = 4,     // assets packed with the application (read-only)
};

}  // namespace Halvix::Utility
