#pragma once
#include <cstdint>
#include <string>

namespace Halvix::Assets {

// The ".meta" record beside a cached file (JSON through the kit's serializer).
struct AssetMetadata {
  uint32_t fileVersion = 0;
  std::string mimeType;
  std::string fileExtension;  // with its dot, or empty
};

}  // namespace Halvix::Assets
