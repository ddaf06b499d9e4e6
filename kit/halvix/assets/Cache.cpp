/*
 * Reads and writes the pairs of file and meta record that make up the cache, and answers whether a
 * copy is new enough. A lookup goes from a base path through LoadFileMeta, which supplies the
 * extension, to a check that the file exists; nothing is kept in memory, so each lookup reads the
 * disk again. Paths stay relative until Global makes them absolute, where an empty result means
 * refusal. MoveFile clears the destination's meta before it replaces the file, and DeleteFile
 * removes the meta first, so an interruption there leaves a file that lookups do not count.
 */
#include "kit/halvix/assets/Cache.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "kit/halvix/assets/AssetsUtility.h"
#include "kit/halvix/core/FileUtility.h"
#include "kit/halvix/core/Json.h"
#include "kit/halvix/core/Log.h"
#include "platform/core/WallClock.h"
#include "platform/files/FileTimes.h"
#include "platform/files/FileWriter.h"

namespace Halvix::Assets {

namespace fs = std::filesystem;
using Utility::FileUtility;
using Utility::TargetDirectory;

namespace {

std::string Meta(std::string_view path) {
  return std::string(path) + std::string(Cache::MetaExtension);
}

std::string Global(std::string_view relative, TargetDirectory target = Cache::CacheTargetDirectory) {
  return FileUtility::GetGlobalPathToFile(relative, target);
}

// Errors count as "not a file", since the error_code overload does not throw for them.
bool IsFile(const std::string& absolute) {
  std::error_code ec;
  return !absolute.empty() && fs::is_regular_file(absolute, ec);
}

// The path's name without its extension, in the same folder ("a/b.png" -> "a/b").
std::string WithoutExtension(std::string_view path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.rfind('.');
  // A dot in a folder name or at the start of the file name is no extension: "a.b/c" has its dot
  // at 1 and its slash at 3, and "a/.png" has its dot right after the slash, so both come back
  // unchanged.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash) ||
      dot == (slash == std::string_view::npos ? 0 : slash + 1))
    return std::string(path);
  return std::string(path.substr(0, dot));
}

}  // namespace

// Each extension returned here must also be accepted by IsKnownExtension; otherwise LoadFileMeta
// rejects the metas written with it and the files never count as cached.
std::string Cache::ExtensionForMimeType(std::string_view mimeType) {
  if (mimeType == "video/mp4") return ".mp4";
  if (mimeType == "text/html") return ".html";
  if (mimeType == "image/png") return ".png";
  if (mimeType == "image/gif") return ".gif";
  if (mimeType == "image/jpg" || mimeType == "image/jpeg") return ".jpg";
  return "";
}

// The empty extension is valid because ExtensionForMimeType returns it for the types it does not
// list.
bool Cache::IsKnownExtension(std::string_view extension) {
  return extension.empty() || extension == ".mp4" || extension == ".html" || extension == ".png" ||
         extension == ".gif" || extension == ".jpg";
}

bool Cache::CreateFileMeta(std::string_view basePath, uint32_t version, std::string_view mimeType,
                           std::string_view fileExtension) {
  std::string file = std::string(basePath) + std::string(fileExtension);
  // Checking the file first keeps the order of file before meta: a meta is not written for a
  // download that has not reached its final path.
  if (!IsFile(Global(file)))
    throw std::logic_error("Meta file cannot be created for non existing file: \"" + file + "\".");
  AssetMetadata meta{version, std::string(mimeType), std::string(fileExtension)};
  return FileUtility::WriteTextFile(Meta(basePath), Json::SerializeToString(meta), CacheTargetDirectory);
}

std::optional<AssetMetadata> Cache::LoadFileMeta(std::string_view fileMetaPath,
                                                 TargetDirectory targetDirectory) {
  auto text = FileUtility::ReadTextFile(fileMetaPath, targetDirectory);
  // A missing or empty meta is an ordinary miss and gives no warning; content that cannot be used
  // is logged below.
  if (!text || text->empty()) return std::nullopt;
  gm::Json json;
  AssetMetadata meta;
  if (!Json::Parse(*text, json) || !json.is_object() || !json.contains("fileVersion") ||
      !JsonTraits<AssetMetadata>::FromJson(json, meta)) {
    Log::WarningFormat("Ignoring unreadable asset meta file {0}.", fileMetaPath);
    return std::nullopt;
  }
  // The extension is appended to paths: only the ones the MIME table gives are taken.
  if (!IsKnownExtension(meta.fileExtension)) {
    Log::WarningFormat("Ignoring asset meta file {0} with unknown extension.", fileMetaPath);
    return std::nullopt;
  }
  return meta;
}

std::optional<std::string> Cache::CachedFilePath(std::string_view basePath) {
  auto meta = LoadFileMeta(Meta(basePath));
  if (!meta) return std::nullopt;
  return std::string(basePath) + meta->fileExtension;
}

bool Cache::ContainsFile(std::string_view basePath) {
  auto file = CachedFilePath(basePath);
  return file && IsFile(Global(*file));
}

bool Cache::IsCachedVersionUpToDate(std::string_view basePath, uint32_t requiredVersion) {
  if (!ContainsFile(basePath)) return false;
  auto meta = LoadFileMeta(Meta(basePath));
  // The meta is read a second time after ContainsFile, so it can have disappeared or become
  // unusable in between.
  if (!meta) {
    Log::WarningFormat("Checking version of file {0}, but it does not exist!", basePath);
    return false;
  }
  if (meta->fileVersion > requiredVersion)
    Log::WarningFormat(
        "Cached resource '{0}' version is higher than required. It can cause unexpected error in future "
        "updates.",
        basePath);
  // With required version 3, a stored 2 is out of date, 3 is current, and 5 is current too but
  // logs the warning above.
  return meta->fileVersion >= requiredVersion;
}

std::string Cache::GetCachedFilePathForUrl(std::string_view url, uint32_t version, bool& isUpToDate) {
  std::optional<AssetMetadata> meta;
  std::string path = AssetsUtility::GetTemporaryCachePathForUrl(url, meta);
  // The path is returned even when this is false, and without a meta it is the bare base path, so
  // callers must look at isUpToDate before they use the file. The test of meta comes first because
  // the later terms dereference it.
  isUpToDate = meta && IsFile(Global(path)) && meta->fileVersion >= version;
  if (isUpToDate && meta->fileVersion > version)
    Log::WarningFormat(
        "Cached resource for URL '{0}' version is higher than required. It can cause unexpected error in "
        "future updates.",
        url);
  return path;
}

bool Cache::MoveFile(std::string_view oldBasePath, std::string_view newBasePath,
                     TargetDirectory targetDirectory) {
  auto meta = LoadFileMeta(Meta(oldBasePath), targetDirectory);
  if (!meta) return false;
  std::string oldFile = Global(std::string(oldBasePath) + meta->fileExtension, targetDirectory);
  std::string newFile = Global(std::string(newBasePath) + meta->fileExtension, targetDirectory);
  std::string oldMeta = Global(Meta(oldBasePath), targetDirectory);
  std::string newMeta = Global(Meta(newBasePath), targetDirectory);
  // All checks come before the first change on disk, so a missing source or a refused destination
  // leaves an existing destination as it was.
  if (!IsFile(oldFile) || newFile.empty() || newMeta.empty()) return false;
  std::error_code ec;
  fs::create_directories(fs::path(newFile).parent_path(), ec);
  // The destination's old meta goes first, so no moment pairs it with the new file.
  fs::remove(newMeta, ec);
  if (gm::FileWriter::MoveReplace(oldFile, newFile) != 0) return false;
  // If this last move fails, the new file has no meta and the old meta has no file, so neither
  // base path counts as cached.
  return gm::FileWriter::MoveReplace(oldMeta, newMeta) == 0;
}

void Cache::DeleteFile(std::string_view relativePath, bool deleteEmptyParentDirectories) {
  std::string meta = Meta(relativePath);
  std::optional<AssetMetadata> record;
  if (FileUtility::FileExists(meta, CacheTargetDirectory)) {
    // The record is loaded before its meta is deleted, as it alone tells the extension of the
    // file: for "Temp/a_1" it leads to "Temp/a_1.png" further down.
    record = LoadFileMeta(meta);
    FileUtility::DeleteFile(meta, CacheTargetDirectory);
  } else {
    // The caller may pass the full file path instead of the base path: "Temp/a_1.png" has no
    // "Temp/a_1.png.meta", so the meta is looked for at "Temp/a_1.meta".
    std::string stemMeta = Meta(WithoutExtension(relativePath));
    if (FileUtility::FileExists(stemMeta, CacheTargetDirectory))
      FileUtility::DeleteFile(stemMeta, CacheTargetDirectory);
  }
  // When relativePath is a base path, this removes a download that was not yet moved to its name
  // with extension.
  FileUtility::DeleteFile(relativePath, CacheTargetDirectory);
  if (record && !record->fileExtension.empty())
    FileUtility::DeleteFile(std::string(relativePath) + record->fileExtension, CacheTargetDirectory);
  if (deleteEmptyParentDirectories) RemoveEmptyParentDirectories(relativePath);
}

void Cache::RemoveEmptyParentDirectories(std::string_view relativePath, TargetDirectory targetDirectory) {
  // Only the relative part is walked, after lexical normalisation; a path that climbs out is refused.
  fs::path relative = fs::path(std::string(relativePath)).lexically_normal();
  // An absolute path must be refused here also because the walk below would not end: the parent of
  // the root is the root itself.
  if (relative.empty() || relative.is_absolute() || *relative.begin() == "..") return;
  // The walk starts at the path itself: "a/b/c.png" visits "a/b/c.png", "a/b" and "a", and stops
  // at the empty path. An empty folder passed as relativePath is therefore removed too.
  for (fs::path p = relative; !p.empty() && p != "."; p = p.parent_path()) {
    std::string absolute = Global(p.string(), targetDirectory);
    if (absolute.empty()) return;
    std::error_code ec;
    // symlink_status does not follow links, so a link to a folder is not taken for a folder and
    // stays. Removing the deepest folder first can leave its parent empty for the next round.
    if (fs::is_directory(fs::symlink_status(absolute, ec)) && fs::is_empty(absolute, ec) && !ec)
      fs::remove(absolute, ec);
  }
}

std::optional<Cache::TimePoint> Cache::GetLastAccessTimeToFile(std::string_view relativePath,
                                                               TargetDirectory targetDirectory) {
  std::string absolute = Global(relativePath, targetDirectory);
  if (absolute.empty()) return std::nullopt;
  return gm::FileTimes::LastAccess(absolute);
}

void Cache::TouchFile(std::string_view relativePath) {
  std::string absolute = Global(relativePath);
  // A failure costs only the recorded time, so it is logged and not reported to the caller; a
  // refused path is skipped silently.
  if (!absolute.empty() && !gm::FileTimes::SetLastAccess(absolute, gm::WallClock::Now()))
    Log::WarningFormat("Could not record the use of cached file {0}.", relativePath);
}

std::vector<std::string> Cache::GetFilesInDirectory(std::string_view relativePathToSearch) {
  std::vector<std::string> out;
  // The files themselves are not checked: an entry with an unusable meta contributes its bare base
  // path, and a listed file may be missing.
  for (auto& e : GetEntriesInDirectory(relativePathToSearch))
    out.push_back(e.basePath + (e.meta ? e.meta->fileExtension : std::string()));
  return out;
}

std::vector<Cache::Entry> Cache::GetEntriesInDirectory(std::string_view relativePathToSearch) {
  std::vector<Entry> out;
  std::string folder = Global(relativePathToSearch);
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return out;
  const fs::path searched = fs::path(folder).lexically_normal();
  // The checks inside the loop share ec with the iteration, but increment overwrites it, so an
  // entry that cannot be examined is skipped without ending the listing.
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->path().extension() != MetaExtension) continue;
    // On failure file_size returns the largest value, not 0, hence the separate test of ec.
    if (it->file_size(ec) == 0 || ec) continue;
    std::string rel =
        std::string(relativePathToSearch) + "/" + it->path().lexically_relative(searched).string();
    // Cutting the five characters of ".meta" turns "Temp/a_1.meta" into the base path "Temp/a_1".
    // Entries with unusable metas are kept, with no record, so callers still see them.
    out.push_back({rel.substr(0, rel.size() - MetaExtension.size()), LoadFileMeta(rel)});
  }
  // Directory iteration has no defined order; sorting makes the listing repeatable.
  std::sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) { return a.basePath < b.basePath; });
  return out;
}

}  // namespace Halvix::Assets
