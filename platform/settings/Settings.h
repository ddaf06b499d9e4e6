#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/Json.h"

namespace gm {

// The run's settings file (--settings): what the stand-ins of outside SDKs and servers do. Every key is
// checked against one schema table (Settings.cpp, documented in docs/settings.md): a wrong type or a value
// out of range refuses the whole file, an unknown key is warned about and dropped. Without a file every
// accessor answers its fallback and every server is unreachable. Loaded at start before any stand-in runs;
// reads are safe from any thread while no Load or Reset runs.
class Settings {
 public:
  // Files larger than this are refused unread.
  static constexpr size_t kMaxFileBytes = 1 << 20;

  // Reads and validates the file; false with a message in error (the app exits 2) and nothing loaded.
  static bool Load(const std::filesystem::path& file, std::string& error);
  // The same from text (tests); the source is named "text".
  static bool LoadText(std::string_view json, std::string& error);
  // Forgets the loaded file; every Engine starts from here.
  static void Reset();
  static bool Loaded();
  // The file loaded, empty when none.
  static const std::filesystem::path& Source();

  // A value by dotted path ("mediation.fill_rate"); nullptr when absent.
  static const Json* Find(std::string_view dottedPath);
  static double Number(std::string_view path, double fallback);
  static bool Bool(std::string_view path, bool fallback);
  static std::string Text(std::string_view path, std::string_view fallback);
  // "servers.<name>": the URL, or nothing when absent or unusable. http:// only for loopback hosts
  // (127.0.0.0/8, ::1, localhost); every other host must be https.
  static std::optional<std::string> ServerUrl(std::string_view name);
  // Why url is not usable as a server address, or nothing when it is.
  static std::optional<std::string> CheckServerUrl(std::string_view url);

 private:
  static bool Accept(Json document, const std::filesystem::path& source, std::string& error);
};

}  // namespace gm
