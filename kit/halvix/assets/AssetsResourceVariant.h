#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "kit/halvix/assets/AssetsServerConfig.h"

namespace Halvix::Assets {

class AssetRequest;

// One variant of a configured resource (a quality level, say).
class AssetsResourceVariant {
 public:
  std::string identifier;
  std::string resourceName;  // an engine bundle of this name may already be loaded
  uint32_t requiredVersion = 1;
  std::string serverRelativePath;
  AssetsServerConfig customServerConfig;  // used instead of the node's server when its url is set
  std::string streamingAssetsPath;
  uint32_t versionInStreamingAssets = 1;

  // At run time: the request downloading this variant.
  std::shared_ptr<AssetRequest> DownloadRequest;
  bool IsDownloading() const { return DownloadRequest != nullptr; }
};

}  // namespace Halvix::Assets
