#pragma once
#include <string>

namespace Halvix::Assets {

// An asset server: its base URL (configuration; the settings file's "servers.assets" overrides the kit's).
struct AssetsServerConfig {
  std::string url;
};

}  // namespace Halvix::Assets
