#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gearmend_app {

// The command line of gearmend. Parse never touches the file system; errors name the offending flag.
struct AppOptions {
  bool headless = false;
  bool help = false;
  std::string dataDir;
  uint64_t seed = 0;
  int fps = 60;
  std::optional<int64_t> frames;
  int width = 1080;
  int height = 1920;
  bool sizeGiven = false;
  std::string script;
  std::string report;
  std::string screenshot;
  std::string settings;
  std::optional<int> autoplay;
  // Not a flag: the engine's plain per-frame forms, the benchmarks' baseline (same results, slower).
  bool straightforward = false;

  // Returns an error message, or nothing when the arguments are valid.
  static std::optional<std::string> Parse(const std::vector<std::string>& args, AppOptions& out);
  static const char* Usage();
};

}  // namespace gearmend_app
