#pragma once
#include <filesystem>
#include <optional>
#include <string_view>

namespace gm {

// Joins paths that come from outside input (file names in downloads, settings, scripts) to a trusted base
// folder. The check is lexical: symbolic links inside the base are not followed or judged.
class SafePath {
 public:
  // base / relative, normalised, when relative names something strictly inside base. Refused (nullopt):
  // empty input, absolute paths ('/' or '\' first, or a drive prefix such as "C:"), any backslash, NUL
  // bytes, '..' that climbs above base at any point, and input that normalises to base itself.
  // Inner '..' is fine as long as it stays inside: "a/../b" gives base/b.
  static std::optional<std::filesystem::path> Join(const std::filesystem::path& base,
                                                   std::string_view relative);

  // True when candidate is base itself or lies below it after lexical normalisation. A relative and an
  // absolute path are compared after both are made absolute against the working directory.
  static bool IsInside(const std::filesystem::path& base, const std::filesystem::path& candidate);
};

}  // namespace gm
