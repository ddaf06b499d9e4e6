/*
 * Keeps a process-wide list of package names behind a mutex, replaced as a whole by Set and copied
 * out by All.
 */
#include "platform/core/InstalledApps.h"

#include <algorithm>
#include <mutex>

#include "platform/core/StaticRegistry.h"

namespace gm {

namespace {

std::mutex mutex;
std::vector<std::string> installed;

// Registers a reset that empties the list, so one run's entries do not carry into the next.
const bool registered = StaticRegistry::Register([] { InstalledApps::Set({}); });

}  // namespace

bool InstalledApps::IsInstalled(std::string_view packageId) {
  std::lock_guard lock(mutex);
  return !packageId.empty() && std::find(installed.begin(), installed.end(), packageId) != installed.end();
}

void InstalledApps::Set(std::vector<std::string> packageIds) {
  std::lock_guard lock(mutex);
  installed = std::move(packageIds);
}

std::vector<std::string> InstalledApps::All() {
  std::lock_guard lock(mutex);
  return installed;
}

}  // namespace gm
