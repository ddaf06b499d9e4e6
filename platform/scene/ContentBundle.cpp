/*
 * Writes and reads gzip-compressed tar bundles and keeps a registry of loaded ones by name.
 * LoadFromFile streams each file entry through name, count and size checks into a new bundle,
 * takes the name from the manifest and registers the bundle last, so a failed load registers
 * nothing. The registry holds weak pointers: callers own the bundles, and a name becomes free
 * through Unload or when the last owner lets go.
 */
#include "platform/scene/ContentBundle.h"

#include <archive.h>
#include <archive_entry.h>

#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/core/StaticRegistry.h"
#include "platform/json/JsonReader.h"

namespace gm {

namespace {

constexpr size_t kMaxEntries = 4096;
// Both byte limits count unpacked data: 64ll << 20 is 67,108,864 bytes (64 MiB) for one entry, and
// a whole bundle may reach 256 MiB.
constexpr int64_t kMaxEntryBytes = 64ll << 20;
constexpr int64_t kMaxTotalBytes = 256ll << 20;

// std::less<> lets find take a string_view without building a string. An expired pointer can stay
// here until FindLoaded looks its name up.
std::map<std::string, std::weak_ptr<ContentBundle>, std::less<>> loaded;

const bool registered = StaticRegistry::Register([] { loaded.clear(); });

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// Relative, no "..", no empty or "." segments, no backslashes or NUL.
bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.size() > 1024) return false;
  size_t start = 0;
  // The <= gives a trailing slash one more round: in "Textures/" start becomes 9, the size, so the
  // part is empty and the name is refused. "a//b" fails the same way in its second round.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

struct ReadArchive {
  archive* a = archive_read_new();
  ~ReadArchive() { archive_read_free(a); }
};
struct WriteArchive {
  archive* a = archive_write_new();
  ~WriteArchive() { archive_write_free(a); }
};

}  // namespace

bool ContentBundle::Write(const std::filesystem::path& file, const std::string& name,
                          const std::map<std::string, std::vector<uint8_t>>& entries, std::string* error) {
  if (name.empty()) return Fail(error, "a bundle needs a name");
  WriteArchive w;
  archive_write_set_format_ustar(w.a);
  archive_write_add_filter_gzip(w.a);
  if (archive_write_open_filename(w.a, file.c_str()) != ARCHIVE_OK)
    return Fail(error, std::string("cannot write bundle: ") + archive_error_string(w.a));
  std::string manifest = nlohmann::json{{"name", name}}.dump();
  auto add = [&](const std::string& path, const void* data, size_t size) {
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, path.c_str());
    archive_entry_set_size(e, static_cast<la_int64_t>(size));
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    bool ok = archive_write_header(w.a, e) == ARCHIVE_OK &&
              (size == 0 || archive_write_data(w.a, data, size) == static_cast<la_ssize_t>(size));
    archive_entry_free(e);
    return ok;
  };
  // The manifest is written first. An entry of the same name is refused below, since the reader
  // would take the later one as the manifest.
  if (!add(std::string(ManifestName), manifest.data(), manifest.size()))
    return Fail(error, std::string("cannot write bundle: ") + archive_error_string(w.a));
  for (const auto& [path, bytes] : entries) {
    if (!IsSafeEntryName(path) || path == ManifestName)
      return Fail(error, "unusable entry name '" + path + "'");
    if (!add(path, bytes.data(), bytes.size()))
      return Fail(error, std::string("cannot write bundle: ") + archive_error_string(w.a));
  }
  // Closing flushes the compressor and the final blocks, so a full disk may show up only here.
  if (archive_write_close(w.a) != ARCHIVE_OK)
    return Fail(error, std::string("cannot write bundle: ") + archive_error_string(w.a));
  return true;
}

std::shared_ptr<ContentBundle> ContentBundle::LoadFromFile(const std::filesystem::path& file,
                                                           std::string* error) {
  ReadArchive r;
  archive_read_support_filter_gzip(r.a);
  archive_read_support_format_tar(r.a);
  if (archive_read_open_filename(r.a, file.c_str(), 64 * 1024) != ARCHIVE_OK) {
    Fail(error, std::string("cannot open bundle: ") + archive_error_string(r.a));
    return nullptr;
  }
  auto bundle = std::make_shared<ContentBundle>();
  std::optional<std::string> manifest;
  int64_t total = 0;
  archive_entry* e = nullptr;
  int status;
  while ((status = archive_read_next_header(r.a, &e)) == ARCHIVE_OK) {
    if (archive_entry_filetype(e) == AE_IFDIR) continue;
    const char* raw = archive_entry_pathname(e);
    std::string path = raw ? raw : "";
    // Links and devices are refused along with unusable names. Directories were skipped above, as
    // the paths of the files already carry them.
    if (archive_entry_filetype(e) != AE_IFREG || !IsSafeEntryName(path)) {
      Fail(error, "bundle entry '" + path + "' is not a plain file inside the bundle");
      return nullptr;
    }
    if (bundle->entries_.size() >= kMaxEntries) {
      Fail(error, "bundle has too many entries");
      return nullptr;
    }
    std::vector<uint8_t> bytes;
    char buffer[64 * 1024];
    la_ssize_t n;
    while ((n = archive_read_data(r.a, buffer, sizeof buffer)) > 0) {
      // Bytes are counted as they are unpacked, not taken from the entry's header, and checked
      // before they are stored. A small file that expands hugely is stopped at the limit.
      total += n;
      if (static_cast<int64_t>(bytes.size()) + n > kMaxEntryBytes || total > kMaxTotalBytes) {
        Fail(error, "bundle entry '" + path + "' is too large");
        return nullptr;
      }
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    if (n < 0) {
      Fail(error, std::string("cannot read bundle: ") + archive_error_string(r.a));
      return nullptr;
    }
    // A repeated path replaces the earlier entry, though both count towards total.
    if (path == ManifestName)
      manifest = std::string(bytes.begin(), bytes.end());
    else
      bundle->entries_.insert_or_assign(path, std::move(bytes));
  }
  // Any status but the end of the archive is a failure, a warning included, so a partly read
  // archive is not taken for a whole one.
  if (status != ARCHIVE_EOF) {
    Fail(error, std::string("cannot read bundle: ") + archive_error_string(r.a));
    return nullptr;
  }
  if (!manifest) {
    Fail(error, "bundle has no " + std::string(ManifestName));
    return nullptr;
  }
  if (JsonReader::Depth(*manifest) > JsonReader::kMaxDepth) {
    Fail(error, "bundle manifest is nested deeper than " + std::to_string(JsonReader::kMaxDepth) + " levels");
    return nullptr;
  }
  // The last argument turns exceptions off: broken JSON gives a discarded value, which is_object
  // rejects below.
  auto json = nlohmann::json::parse(*manifest, nullptr, false);
  if (!json.is_object() || !json.contains("name") || !json["name"].is_string() ||
      json["name"].get<std::string>().empty()) {
    Fail(error, "bundle manifest has no name");
    return nullptr;
  }
  bundle->name_ = json["name"].get<std::string>();
  // FindLoaded also clears an expired registration, so a bundle dropped without Unload does not
  // block its name.
  if (FindLoaded(bundle->name_)) {
    Fail(error, "a bundle named '" + bundle->name_ + "' is already loaded");
    return nullptr;
  }
  loaded[bundle->name_] = bundle;
  return bundle;
}

std::shared_ptr<ContentBundle> ContentBundle::FindLoaded(std::string_view name) {
  auto it = loaded.find(name);
  if (it == loaded.end()) return nullptr;
  auto bundle = it->second.lock();
  if (!bundle) loaded.erase(it);
  return bundle;
}

std::vector<std::shared_ptr<ContentBundle>> ContentBundle::AllLoaded() {
  std::vector<std::shared_ptr<ContentBundle>> out;
  for (auto& [name, weak] : loaded)
    if (auto b = weak.lock()) out.push_back(b);
  return out;
}

std::vector<std::string> ContentBundle::GetAllAssetNames() const {
  std::vector<std::string> out;
  for (const auto& [path, bytes] : entries_) out.push_back(path);
  return out;
}

bool ContentBundle::Contains(std::string_view assetName) const {
  return entries_.find(assetName) != entries_.end();
}

std::optional<std::vector<uint8_t>> ContentBundle::LoadAsset(std::string_view assetName) const {
  auto it = entries_.find(assetName);
  if (it == entries_.end()) return std::nullopt;
  // This copies the bytes, so the result stays valid after the bundle is gone.
  return it->second;
}

void ContentBundle::Unload() {
  auto it = loaded.find(name_);
  // The name may belong to a newer bundle: after A is unloaded and B loaded under the same name, a
  // second Unload of A must leave B registered.
  if (it != loaded.end() && it->second.lock().get() == this) loaded.erase(it);
}

}  // namespace gm
