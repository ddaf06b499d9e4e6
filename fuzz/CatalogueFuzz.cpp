// The game's catalogue reader on arbitrary text: a catalogue or an error naming the cause, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/core/Config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto config = Gearmend::Config::FromText(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!config && error.empty()) __builtin_trap();
  if (config && (config->objects.empty() || config->wheelsCount < 1)) __builtin_trap();
  return 0;
}
