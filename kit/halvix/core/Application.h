#pragma once
#include <string>

namespace Halvix {

// The application's data paths and batch-mode flag, read from the engine once at load (every engine run)
// so that any thread can read them later.
class Application {
 public:
  static constexpr bool ApplicationIsPlaying = true;
  static constexpr bool IsDevelopmentBuild = false;

  // Reads the folders (packed assets, persistent, cache) and whether the engine runs headless.
  static void CacheRuntimeValues();

  static std::string DataPath();
  static std::string PersistentDataPath();
  static std::string TemporaryCachePath();
  static std::string StreamingAssetsPath();
  static bool IsBatchMode();

  static void SetDataPath(std::string path);
  static void SetPersistentDataPath(std::string path);
  static void SetTemporaryCachePath(std::string path);
  static void SetStreamingAssetsPath(std::string path);
  static void SetIsBatchMode(bool batchMode);
};

}  // namespace Halvix
