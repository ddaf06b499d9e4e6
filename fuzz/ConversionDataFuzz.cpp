// The attribution SDK's conversion data, on arbitrary bytes: a dictionary of texts or a refusal with a
// reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/plinth/AppsFlyerProvider.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto parsed = Tarnwick::AppsFlyerProvider::ParseConversionData(text, error);
  if (!parsed && error.empty()) __builtin_trap();
  if (parsed && !error.empty()) __builtin_trap();
  return 0;
}
