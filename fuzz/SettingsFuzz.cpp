// The settings reader on arbitrary text: refused or accepted, never a crash, and an accepted file answers
// every accessor.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/core/Console.h"
#include "platform/settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (gm::Console::SetEcho(false), true);
  (void)quiet;
  std::string error;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (gm::Settings::LoadText(text, error)) {
    for (const char* server : {"remote_config", "analytics", "assets", "quoll"}) gm::Settings::ServerUrl(server);
    gm::Settings::Number("mediation.fill_rate", 1);
    gm::Settings::Bool("tablet", false);
    gm::Settings::Text("attribution.conversion", "organic");
    gm::Settings::Find("installed_apps");
  } else if (error.empty()) {
    __builtin_trap();  // a refusal always says why
  }
  gm::Settings::CheckServerUrl(text);
  return 0;
}
