// The local-notification store as found in the persistent folder, on arbitrary bytes: refused with a reason or
// read (bad entries dropped), never a crash; what is read prints and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sdk/LocalNotifications.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  gm::LocalNotifications::State state;
  std::string why;
  if (!gm::LocalNotifications::Parse(text, state, why)) {
    if (why.empty() || !state.pending.empty() || !state.channels.empty()) __builtin_trap();
    return 0;
  }
  if (state.delivered.size() > gm::LocalNotifications::kTrayLimit) __builtin_trap();
  gm::LocalNotifications::State back;
  if (!gm::LocalNotifications::Parse(gm::LocalNotifications::Print(state), back, why)) __builtin_trap();
  if (back.pending != state.pending || back.delivered != state.delivered || back.channels != state.channels)
    __builtin_trap();
  return 0;
}
