#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace gm {

// The applications installed on the device, as the package manager would answer for a launch intent. On the
// desktop the settings file's "installed_apps" fills it; every Engine starts with none. Safe from any thread.
class InstalledApps {
 public:
  static bool IsInstalled(std::string_view packageId);
  static void Set(std::vector<std::string> packageIds);
  static std::vector<std::string> All();
};

}  // namespace gm
