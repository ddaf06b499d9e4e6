// The remote-values document from a server or a file, and the readers' value formats, on arbitrary bytes:
// refused with a reason or taken whole, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/plinth/FirebaseConfigHelper.h"
#include "platform/android/natives/RemoteValues.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  gm::android::RemoteValues::Entries entries;
  std::string why;
  if (gm::android::RemoteValues::Parse(text, entries, why)) {
    for (const auto& [key, value] : entries) {
      if (key.empty()) __builtin_trap();  // an accepted document has no empty key
      Tarnwick::FirebaseConfigHelper::ParseBool(value, false);
      Tarnwick::FirebaseConfigHelper::ParseNumber(value, 60);
      Tarnwick::FirebaseConfigHelper::ParseInteger(value, 0);
    }
  } else if (why.empty() || !entries.empty()) {
    __builtin_trap();  // a refusal says why and keeps nothing
  }
  Tarnwick::FirebaseConfigHelper::ParseNumber(text, 0);
  Tarnwick::FirebaseConfigHelper::ParseInteger(text, 0);
  return 0;
}
