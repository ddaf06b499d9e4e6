#pragma once
#include <string>
#include <string_view>

namespace gm::android {

// What the desktop web view takes from an ad's host page and display content: the promoted game's name (the
// page's <title>, entities decoded, whitespace folded, at most kMaxName bytes) and the creative's local
// path (the content's "$asset_path_0$"). Both texts come from downloads, so anything malformed yields empty
// fields, never an error.
struct WebViewPage {
  static constexpr size_t kMaxName = 80;
  static constexpr size_t kMaxPageBytes = 1 << 20;

  std::string name;
  std::string assetPath;

  static WebViewPage Parse(std::string_view html, std::string_view displayContent);
  static std::string TitleOf(std::string_view html);
  static std::string AssetPathOf(std::string_view displayContent);
};

}  // namespace gm::android
