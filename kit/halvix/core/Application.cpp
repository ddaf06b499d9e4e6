/*
 * Keeps the folder paths and the batch mode flag of the current engine run behind one mutex. The
 * getters and setters first go through EnsureCached, which loads the values on first use; a setter
 * then overrides a single value until the next load.
 */
#include "kit/halvix/core/Application.h"

#include <mutex>

#include "platform/core/Engine.h"
#include "platform/core/StaticRegistry.h"
#include "platform/files/AppFolders.h"

namespace Halvix {

namespace {
struct Values {
  std::mutex mutex;
  std::string dataPath, persistentDataPath, temporaryCachePath, streamingAssetsPath;
  bool batchMode = false;
  bool cached = false;
};
Values& V() {
  // Allocated once and never deleted, so the values and their mutex stay usable while other static
  // objects are destroyed at exit.
  static Values* values = new Values();
  return *values;
}

void EnsureCached() {
  bool cached;
  {
    // The lock must be released before CacheRuntimeValues runs, since that takes the same
    // non-recursive mutex and would deadlock.
    std::lock_guard lock(V().mutex);
    cached = V().cached;
  }
  if (!cached) Application::CacheRuntimeValues();
}

// The field is chosen by member pointer, and its string is copied while the lock is held, so
// callers never hold a reference into the shared values.
std::string Get(std::string Values::*field) {
  EnsureCached();
  std::lock_guard lock(V().mutex);
  return V().*field;
}
void Set(std::string Values::*field, std::string value) {
  // Loading comes before writing: otherwise the first read afterwards would find nothing cached
  // and overwrite the value set here.
  EnsureCached();
  std::lock_guard lock(V().mutex);
  V().*field = std::move(value);
}

// Read again for every engine run, on first use: reading the folders creates them, which a run that never
// asks should not do.
const bool registered = gm::StaticRegistry::Register([] {
  std::lock_guard lock(V().mutex);
  // Clearing the flag is enough: the old strings stay in place but are replaced before the next
  // getter returns, and overrides made by setters are lost with them.
  V().cached = false;
});
}  // namespace

void Application::CacheRuntimeValues() {
  // The packed assets play the part of both the application's data and its streaming assets.
  std::string assets = gm::AppFolders::Assets().string();
  // The folders are read before the lock is taken, so the mutex is not held during the platform
  // calls.
  std::string persistent = gm::AppFolders::Persistent().string();
  std::string cache = gm::AppFolders::Cache().string();
  gm::Engine* engine = gm::Engine::Current();
  std::lock_guard lock(V().mutex);
  V().dataPath = assets;
  V().streamingAssetsPath = assets;
  V().persistentDataPath = persistent;
  V().temporaryCachePath = cache;
  // Without a current engine the process counts as running in batch mode.
  V().batchMode = engine ? engine->headless() : true;
  V().cached = true;
}

std::string Application::DataPath() {
  return Get(&Values::dataPath);
}
std::string Application::PersistentDataPath() {
  return Get(&Values::persistentDataPath);
}
std::string Application::TemporaryCachePath() {
  return Get(&Values::temporaryCachePath);
}
std::string Application::StreamingAssetsPath() {
  return Get(&Values::streamingAssetsPath);
}
bool Application::IsBatchMode() {
  EnsureCached();
  std::lock_guard lock(V().mutex);
  return V().batchMode;
}
// Data path and streaming assets path start out equal but are stored separately, so overriding one
// leaves the other.
void Application::SetDataPath(std::string path) {
  Set(&Values::dataPath, std::move(path));
}
void Application::SetPersistentDataPath(std::string path) {
  Set(&Values::persistentDataPath, std::move(path));
}
void Application::SetTemporaryCachePath(std::string path) {
  Set(&Values::temporaryCachePath, std::move(path));
}
void Application::SetStreamingAssetsPath(std::string path) {
  Set(&Values::streamingAssetsPath, std::move(path));
}
void Application::SetIsBatchMode(bool batchMode) {
  EnsureCached();
  std::lock_guard lock(V().mutex);
  V().batchMode = batchMode;
}

}  // namespace Halvix
