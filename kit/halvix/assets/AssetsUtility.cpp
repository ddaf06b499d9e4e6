/*
 * Turns resources, variants and URLs into relative cache paths. A temporary path is built in
 * steps: FileNameForUrl gives the readable part, HashUrl the distinguishing part, and the meta
 * read through Cache the extension. Only GetFilePathInCache produces an absolute path.
 */
#include "kit/halvix/assets/AssetsUtility.h"

#include "kit/halvix/assets/AssetsConfigNode.h"
#include "kit/halvix/assets/Cache.h"
#include "kit/halvix/core/FileUtility.h"

namespace Halvix::Assets {

namespace {

// The result is a view into the caller's characters, so that string must outlive it.
std::string_view TrimLeadingSlashes(std::string_view s) {
  while (!s.empty() && (s.front() == '/' || s.front() == '\\')) s.remove_prefix(1);
  return s;
}

// Explicit ASCII ranges keep the result independent of the locale, and bytes above 127 are
// rejected whether char is signed or not.
bool Allowed(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
         c == '-';
}

}  // namespace

std::string AssetsUtility::GetFilePathInCache(std::string_view relativePath) {
  return Utility::FileUtility::GetGlobalPathToFile(relativePath, Cache::CacheTargetDirectory);
}

std::string AssetsUtility::GetVariantCachePath(const AssetsResource& resource,
                                               const AssetsResourceVariant& variant) {
  // Resource "/ui" with variant "hd" gives "AssetBundles/ui/hd"; with an empty variant identifier
  // it gives "AssetBundles/ui", without a trailing slash.
  std::string path =
      std::string(ResourcesRelativePath) + "/" + std::string(TrimLeadingSlashes(resource.identifier));
  if (!variant.identifier.empty()) path += "/" + std::string(TrimLeadingSlashes(variant.identifier));
  return path;
}

std::string AssetsUtility::CombineUri(std::string_view baseUri, std::string_view relativeUri) {
  while (!baseUri.empty() && baseUri.back() == '/') baseUri.remove_suffix(1);
  while (!relativeUri.empty() && relativeUri.front() == '/') relativeUri.remove_prefix(1);
  return std::string(baseUri) + "/" + std::string(relativeUri);
}

// The bytes are taken as unsigned char so that those above 127 are not sign-extended, and the
// product wraps modulo 2^64. Any change here renames the temporary files, so copies already on
// disk would no longer be found.
uint64_t AssetsUtility::HashUrl(std::string_view url) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : url) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string AssetsUtility::FileNameForUrl(std::string_view url) {
  // The path's last segment: the query and fragment are not part of the file's name.
  std::string_view path = url.substr(0, url.find_first_of("?#"));
  size_t scheme = path.find("://");
  if (scheme != std::string_view::npos) {
    path.remove_prefix(scheme + 3);
    size_t slash = path.find('/');
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash);
  }
  size_t last = path.find_last_of("/\\");
  std::string_view segment = last == std::string_view::npos ? path : path.substr(last + 1);
  size_t dot = segment.rfind('.');
  // A dot at position 0 does not count as the start of an extension: ".png" stays whole here, and
  // the loop below drops its dot to give "png".
  if (dot != std::string_view::npos && dot > 0) segment = segment.substr(0, dot);
  std::string name;
  for (char c : segment)
    if (Allowed(c) && !(name.empty() && c == '.')) name += c;
  // Only single-byte characters are left at this point, so the cut cannot split a multi-byte one.
  if (name.size() > MaxNameLength) name.resize(MaxNameLength);
  return name;
}

// URLs that share a file name are told apart by the hash. A URL without a usable name still gets a
// path, "Temp/_<hash>".
std::string AssetsUtility::GetTemporaryBasePathForUrl(std::string_view url) {
  return std::string(TemporaryFilesRelativePath) + "/" + FileNameForUrl(url) + "_" +
         std::to_string(HashUrl(url));
}

std::string AssetsUtility::GetTemporaryCachePathForUrl(std::string_view url,
                                                       std::optional<AssetMetadata>& metadata) {
  std::string base = GetTemporaryBasePathForUrl(url);
  metadata = Cache::LoadFileMeta(base + std::string(Cache::MetaExtension), Cache::CacheTargetDirectory);
  // Only the meta is consulted, so the returned path may name a file that does not exist. With
  // base "Temp/pic_7" and extension ".png" the result is "Temp/pic_7.png".
  return metadata ? base + metadata->fileExtension : base;
}

}  // namespace Halvix::Assets
