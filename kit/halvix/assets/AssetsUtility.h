#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kit/halvix/assets/AssetMetadata.h"

namespace Halvix::Assets {

class AssetsResource;
class AssetsResourceVariant;

// Paths of the asset cache, relative to the persistent data folder.
//
// A temporary resource's base path is "Temp/<name>_<hash>": <name> is the last segment of the URL's path
// without its extension, cut to the characters [A-Za-z0-9._-] (leading dots dropped) and to MaxNameLength,
// and <hash> the 64-bit FNV-1a hash of the whole URL, so a hostile URL always names a plain file inside
// "Temp" and the name is stable across runs.
class AssetsUtility {
 public:
  static constexpr std::string_view ResourcesRelativePath = "AssetBundles";
  static constexpr std::string_view TemporaryFilesRelativePath = "Temp";
  static constexpr size_t MaxNameLength = 64;

  // Absolute path of a relative cache path (empty when the path is refused).
  static std::string GetFilePathInCache(std::string_view relativePath);
  // "AssetBundles/<resource>[/<variant>]".
  static std::string GetVariantCachePath(const AssetsResource& resource,
                                         const AssetsResourceVariant& variant);
  // The base without trailing "/", "/", and the relative part without leading "/".
  static std::string CombineUri(std::string_view baseUri, std::string_view relativeUri);

  static uint64_t HashUrl(std::string_view url);
  static std::string FileNameForUrl(std::string_view url);
  static std::string GetTemporaryBasePathForUrl(std::string_view url);
  // The base path followed by the extension its ".meta" records; metadata receives that meta (or none).
  static std::string GetTemporaryCachePathForUrl(std::string_view url,
                                                 std::optional<AssetMetadata>& metadata);
};

}  // namespace Halvix::Assets
