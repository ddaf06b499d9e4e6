#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/halvix/assets/AssetsResource.h"
#include "kit/halvix/assets/AssetsServerConfig.h"
#include "kit/halvix/core/ConfigNode.h"

namespace Halvix::Assets {

// Key "CoreAssets": time-out, retention of temporary files, the asset server and the configured resources.
class AssetsConfigNode : public ConfigNode {
 public:
  static constexpr const char* NodeKey = "CoreAssets";
  static constexpr const char* DefaultFileName = "Assets Config Node";

  int32_t timeout = 60000;                  // milliseconds, for every download
  int32_t temporaryResourcesRetention = 7;  // days
  AssetsServerConfig serverConfig;
  std::vector<AssetsResource> resources;

  std::string Key() const override { return NodeKey; }
  std::chrono::system_clock::duration TemporaryResourcesRetentionTimeSpan() const {
    return std::chrono::hours(24) * temporaryResourcesRetention;
  }
  // Throws std::invalid_argument when no resource has that identifier.
  AssetsResource& FindResource(std::string_view name);
};

}  // namespace Halvix::Assets
