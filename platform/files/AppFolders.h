#pragma once
#include <filesystem>

namespace gm {

// The application's folders. Everything the app writes goes below Persistent() or Cache(); Assets() is the
// read-only folder of packed data. Safe to call from any thread.
class AppFolders {
 public:
  // Saved state (preferences, progress). Set from --data-dir, else $XDG_DATA_HOME/gearmend, else
  // $HOME/.local/share/gearmend (with neither set: a folder in the system temp dir, and a warning).
  // Created on first use; a failure to create it is logged and the path still returned, so callers fail
  // on their own open and take their fallback.
  static std::filesystem::path Persistent();
  // Throw-away downloads: $XDG_CACHE_HOME/gearmend, else $HOME/.cache/gearmend. Created on first use.
  static std::filesystem::path Cache();
  // Packed assets, never written. Defaults to the build's assets folder.
  static std::filesystem::path Assets();

  // An empty path restores the default. Relative paths are made absolute now, so a later change of the
  // working directory does not move the folder.
  static void SetPersistent(const std::filesystem::path& dir);
  static void SetCache(const std::filesystem::path& dir);
  static void SetAssets(const std::filesystem::path& dir);

  // Back to the defaults; the environment is read again on next use.
  static void Reset();
};

}  // namespace gm
