// The analytics server's answer to an upload, on arbitrary bytes: read or refused, never a crash; the
// message that reaches a log line is printable.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/sdk/AnalyticsBackend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto answer = gm::AnalyticsBackend::ParseAnswer(text);
  if (!answer.json && (!answer.status.empty() || !answer.message.empty())) __builtin_trap();
  for (char c : answer.message)
    if (c < 0x20 || c > 0x7e) __builtin_trap();
  return 0;
}
