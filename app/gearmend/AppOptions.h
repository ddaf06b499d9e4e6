#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/LocalDateTime.h"

namespace gearmend_app {

// The command line of gearmend. Every flag is declared once, with its help text, in AppOptions.cpp's
// Declare; parsing never touches the file system and errors name the offending flag.
struct AppOptions {
  bool headless = false;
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
  // --now: the local date and time the run starts at (its offset, when given, sets the run's zone).
  std::optional<gm::LocalDateTime> now;
  // Not a flag: the engine's plain per-frame forms, the benchmarks' baseline (same results, slower).
  bool straightforward = false;

  enum class Outcome { Run, Help, Version, Error };
  // args without the program name. For Help and Version, message is what to print (exit 0); for Error, the
  // cause (exit 2).
  static Outcome Parse(const std::vector<std::string>& args, AppOptions& out, std::string& message);
  // The --help text: every flag and what it does.
  static std::string Help();
  // "<project version> (<git describe>)" as configured.
  static std::string Version();
};

}  // namespace gearmend_app
