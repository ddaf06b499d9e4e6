// The local configuration's property list (XML or binary) on arbitrary bytes: refused with a reason or read
// into text values, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/plist/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto dictionary = gm::PropertyList::Parse(bytes, error);
  if (!dictionary && error.empty()) __builtin_trap();  // a refusal says why
  if (dictionary && size > gm::PropertyList::kMaxBytes) __builtin_trap();
  return 0;
}
