/*
 * Resolves the persistent, cache and asset folders, from explicit settings or from defaults. The
 * first two are worked out and created on first use, then remembered in one mutex-guarded state
 * until a setter or Reset clears them. Helpers that run under the lock only collect log lines; the
 * public getters write them once it is released.
 */
#include "platform/files/AppFolders.h"

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/core/Console.h"
#include "platform/core/StaticRegistry.h"

namespace gm {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAppName = "gearmend";

struct Folder {
  std::optional<fs::path> path;  // resolved default or explicit setting
  bool created = false;
};

struct State {
  std::mutex mutex;
  Folder persistent;
  Folder cache;
  std::optional<fs::path> assets;
};

// Function-local, so the state is constructed on first use, even if that happens during another
// file's static initialisation.
State& S() {
  static State state;
  return state;
}

// XDG base directories must be absolute; a relative value is ignored as if unset.
std::optional<fs::path> AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  fs::path p(value);
  if (!p.is_absolute()) return std::nullopt;
  return p;
}

// Log lines are collected under the lock and written after it, so a console listener may use AppFolders.
using Messages = std::vector<std::pair<LogLevel, std::string>>;

// Tries the XDG variable, then HOME, then the temporary folder. For persistent data,
// XDG_DATA_HOME=/data gives /data/gearmend, while only HOME=/home/u gives
// /home/u/.local/share/gearmend. Only the temporary fallback logs a warning.
fs::path DefaultFolder(const char* xdgVar, const fs::path& homeRelative, const char* what, Messages& log) {
  if (auto xdg = AbsoluteEnv(xdgVar)) return *xdg / kAppName;
  if (auto home = AbsoluteEnv("HOME")) return *home / homeRelative / kAppName;
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = "/tmp";
  fs::path fallback = tmp / (std::string(kAppName) + "-" + what);
  log.emplace_back(LogLevel::Warning, std::string("files: neither $") + xdgVar + " nor $HOME is set; using " +
                                          fallback.string() + " as the " + what + " folder");
  return fallback;
}

// The caller must hold the state's mutex, since this changes the folder in place.
fs::path Use(Folder& folder, const char* xdgVar, const fs::path& homeRelative, const char* what,
             Messages& log) {
  // The default is kept once found, so later changes to the environment have no effect until the
  // folder is cleared.
  if (!folder.path) folder.path = DefaultFolder(xdgVar, homeRelative, what, log);
  if (!folder.created) {
    // Marked even on failure so a broken folder logs once, not on every call.
    folder.created = true;
    std::error_code ec;
    fs::create_directories(*folder.path, ec);
    if (ec) {
      log.emplace_back(LogLevel::Error, std::string("files: cannot create the ") + what + " folder " +
                                            folder.path->string() + ": " + ec.message());
    }
  }
  // Returned even when creation failed, so a caller cannot assume that the folder exists.
  return *folder.path;
}

void Flush(const Messages& log) {
  for (auto& [level, text] : log) Console::Write(level, text);
}

fs::path Fixed(const fs::path& dir) {
  std::error_code ec;
  // Made absolute now, so a later change of working directory does not move the folder.
  // Normalising works on the text alone ("a/../b" becomes "b"), and the folder need not exist.
  fs::path abs = fs::absolute(dir, ec);
  return (ec ? dir : abs).lexically_normal();
}

void Assign(Folder& folder, const fs::path& dir) {
  // Makes the next use create the new folder, even if the old one was already created.
  folder.created = false;
  if (dir.empty()) {
    // An empty path is not a folder but a return to the default, resolved again on next use.
    folder.path.reset();
  } else {
    folder.path = Fixed(dir);
  }
}

const bool registered = StaticRegistry::Register([] { AppFolders::Reset(); });

}  // namespace

fs::path AppFolders::Persistent() {
  Messages log;
  fs::path p;
  {
    std::lock_guard lock(S().mutex);
    p = Use(S().persistent, "XDG_DATA_HOME", fs::path(".local") / "share", "persistent", log);
  }
  Flush(log);
  return p;
}

fs::path AppFolders::Cache() {
  Messages log;
  fs::path p;
  {
    std::lock_guard lock(S().mutex);
    p = Use(S().cache, "XDG_CACHE_HOME", ".cache", "cache", log);
  }
  Flush(log);
  return p;
}

fs::path AppFolders::Assets() {
  std::lock_guard lock(S().mutex);
  if (S().assets) return *S().assets;
  // The build-time default is returned as it is; unlike the other two folders, assets are neither
  // created nor checked here.
  return fs::path(GM_ASSETS_DIR);
}

void AppFolders::SetPersistent(const fs::path& dir) {
  std::lock_guard lock(S().mutex);
  Assign(S().persistent, dir);
}

void AppFolders::SetCache(const fs::path& dir) {
  std::lock_guard lock(S().mutex);
  Assign(S().cache, dir);
}

void AppFolders::SetAssets(const fs::path& dir) {
  std::lock_guard lock(S().mutex);
  if (dir.empty()) {
    S().assets.reset();
  } else {
    S().assets = Fixed(dir);
  }
}

void AppFolders::Reset() {
  (void)registered;
  std::lock_guard lock(S().mutex);
  // Drops the path and the created mark together, so the next call reads the environment and
  // creates the folder afresh.
  S().persistent = {};
  S().cache = {};
  S().assets.reset();
}

}  // namespace gm
