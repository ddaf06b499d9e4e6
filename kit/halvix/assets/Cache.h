#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/halvix/assets/AssetMetadata.h"
#include "kit/halvix/core/TargetDirectory.h"

namespace Halvix::Assets {

// The on-disk asset cache in the persistent data folder.
//
// Every cached file has a base path (a variant's cache path, a URL's temporary base path). Its ".meta" lives
// at base + ".meta" and its file at base + the meta's extension. A download is written to the base path,
// moved onto base + extension, and its meta is written last, so a download that stops anywhere (a failure,
// a kill) never leaves a file that a lookup takes for current. A meta whose extension is not one the MIME
// table gives, or whose file is missing, does not count.
class Cache {
 public:
  using TimePoint = std::chrono::system_clock::time_point;

  static constexpr std::string_view MetaExtension = ".meta";
  static constexpr Utility::TargetDirectory CacheTargetDirectory =
      Utility::TargetDirectory::PersistentDataPath;

  // "video/mp4" .mp4, "text/html" .html, "image/png" .png, "image/gif" .gif, "image/jpg" and "image/jpeg"
  // .jpg; anything else (compared exactly) no extension.
  static std::string ExtensionForMimeType(std::string_view mimeType);
  static bool IsKnownExtension(std::string_view extension);

  // Writes the meta of the file at basePath + fileExtension; throws std::logic_error when that file does not
  // exist. False when the meta cannot be written.
  static bool CreateFileMeta(std::string_view basePath, uint32_t version, std::string_view mimeType,
                             std::string_view fileExtension);
  // None (with a warning for content that is not a usable meta) when missing, unreadable or invalid.
  static std::optional<AssetMetadata> LoadFileMeta(
      std::string_view fileMetaPath, Utility::TargetDirectory targetDirectory = CacheTargetDirectory);
  // basePath + the meta's extension; none without a usable meta.
  static std::optional<std::string> CachedFilePath(std::string_view basePath);
  // A usable meta and its file both exist.
  static bool ContainsFile(std::string_view basePath);
  static bool IsCachedVersionUpToDate(std::string_view basePath, uint32_t requiredVersion);
  // The URL's temporary path (with the meta's extension) and whether it holds version or higher.
  static std::string GetCachedFilePathForUrl(std::string_view url, uint32_t version, bool& isUpToDate);
  // Moves the file and its meta (meta last); an occupied destination is replaced. False when the old base
  // has no cached file.
  static bool MoveFile(std::string_view oldBasePath, std::string_view newBasePath,
                       Utility::TargetDirectory targetDirectory = CacheTargetDirectory);
  // Deletes the meta (at path + ".meta", or beside it under the name without extension), the file at path,
  // the file the meta names, and, when asked, the empty folders of path's relative part.
  static void DeleteFile(std::string_view relativePath, bool deleteEmptyParentDirectories);
  // Removes the empty folders among relativePath's parents, from the deepest up; never the target folder
  // itself or anything above it.
  static void RemoveEmptyParentDirectories(std::string_view relativePath,
                                           Utility::TargetDirectory targetDirectory = CacheTargetDirectory);
  static std::optional<TimePoint> GetLastAccessTimeToFile(
      std::string_view relativePath, Utility::TargetDirectory targetDirectory = CacheTargetDirectory);
  // Records a use now (the wall clock), since many mounts do not keep access times.
  static void TouchFile(std::string_view relativePath);
  // For every non-empty meta below the folder: its base path followed by its extension.
  static std::vector<std::string> GetFilesInDirectory(std::string_view relativePathToSearch);
  struct Entry {
    std::string basePath;
    std::optional<AssetMetadata> meta;  // none when the meta is unusable
  };
  // The same listing with the base paths and their metas.
  static std::vector<Entry> GetEntriesInDirectory(std::string_view relativePathToSearch);
};

}  // namespace Halvix::Assets
