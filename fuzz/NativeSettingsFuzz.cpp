// The natives' settings ("servers.remote_config", "remote_config", "consent", "advertising_id", "locale")
// read from an arbitrary settings file, and the build date a configuration patch may carry: accepted or
// refused, never a crash, and what is taken stays in range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/halvix/core/BuildInfoConfigNode.h"
#include "platform/android/NativeSettings.h"
#include "platform/core/Console.h"
#include "platform/settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (gm::Console::SetEcho(false), true);
  (void)quiet;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (gm::Settings::LoadText(text, error)) {
    const auto s = gm::android::NativeSettings::FromSettings();
    // The schema keeps times at 0 or more.
    if (!(s.remoteConfig.latencySeconds >= 0) || !(s.consent.afterSeconds >= 0)) __builtin_trap();
  }
  gm::Settings::Reset();
  Halvix::BuildInfoConfigNode::ParseDateTime(std::string(text));
  return 0;
}
