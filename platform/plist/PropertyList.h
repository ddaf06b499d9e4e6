#pragma once
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace gm {

// Reads a property list (XML or binary) whose root is a dictionary into text values: strings as they are,
// booleans "true"/"false", integers and reals in their usual decimal form. Arrays, dictionaries and data
// under the root are left out. Anything else (a missing file, bad syntax, another root) is an error.
class PropertyList {
 public:
  using Dictionary = std::map<std::string, std::string>;
  // Files larger than this are not a configuration.
  static constexpr size_t kMaxBytes = 1 << 20;
  static std::optional<Dictionary> Parse(std::string_view bytes, std::string& error);
  static std::optional<Dictionary> Load(const std::filesystem::path& file, std::string& error);
};

}  // namespace gm
