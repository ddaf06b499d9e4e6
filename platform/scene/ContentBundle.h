#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Asset.h"

namespace gm {

// An engine content bundle: a gzip-compressed tar archive whose entry "bundle.json" names the bundle
// ({"name": "..."}) and whose other entries are resources by path ("Textures/rim.png"). A loaded bundle is
// registered under its name until Unload, so a second load of the same name is refused, as the engine does.
// Entry names must be relative and stay inside the bundle; sizes are capped. Main thread only.
class ContentBundle : public Asset {
 public:
  static constexpr std::string_view ManifestName = "bundle.json";

  // Builds a bundle file (tools and tests). False with error set when it cannot be written.
  static bool Write(const std::filesystem::path& file, const std::string& name,
                    const std::map<std::string, std::vector<uint8_t>>& entries, std::string* error = nullptr);
  // Reads the whole archive and registers it. Null with error set when the file is not a readable bundle,
  // an entry is unsafe or too large, or a bundle of that name is loaded.
  static std::shared_ptr<ContentBundle> LoadFromFile(const std::filesystem::path& file,
                                                     std::string* error = nullptr);
  static std::shared_ptr<ContentBundle> FindLoaded(std::string_view name);
  static std::vector<std::shared_ptr<ContentBundle>> AllLoaded();

  const std::string& bundleName() const { return name_; }
  std::vector<std::string> GetAllAssetNames() const;
  bool Contains(std::string_view assetName) const;
  // The entry's bytes; none when there is no such entry.
  std::optional<std::vector<uint8_t>> LoadAsset(std::string_view assetName) const;
  // Drops the registration (the bytes stay readable while held).
  void Unload();

 private:
  std::string name_;
  std::map<std::string, std::vector<uint8_t>, std::less<>> entries_;
};

}  // namespace gm
