#pragma once
// Where tests leave pictures and files for a reviewer: build/<preset>/test-output/<folder>.
#include <filesystem>
#include <string>

namespace gm::testing {

inline std::filesystem::path TestOutputDir(const std::string& folder) {
  std::filesystem::path dir = std::filesystem::path(GM_BIN_DIR).parent_path() / "test-output" / folder;
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace gm::testing
