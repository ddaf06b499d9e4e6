// The bridge's variant arguments as natives receive them: arbitrary argument lists against the signatures the
// natives check, the list object's methods, and the locale text the device reports. A mismatch is a failed
// answer with a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/android/JavaObject.h"
#include "platform/android/JavaProxy.h"
#include "platform/android/natives/LocaleNative.h"
#include "platform/core/Console.h"

using namespace gm::android;

namespace {
// One byte picks the kind, the next bytes its value.
JavaArgs Decode(const uint8_t* data, size_t size) {
  JavaArgs args;
  size_t i = 0;
  while (i < size && args.size() < 12) {
    const uint8_t kind = data[i++] % 8;
    auto take = [&](void* out, size_t n) {
      std::memset(out, 0, n);
      const size_t m = std::min(n, size - i);
      std::memcpy(out, data + i, m);
      i += m;
    };
    switch (kind) {
      case 0:
        args.emplace_back(std::monostate{});
        break;
      case 1:
        args.emplace_back(i < size && (data[i++] & 1));
        break;
      case 2: {
        int32_t v;
        take(&v, sizeof v);
        args.emplace_back(v);
        break;
      }
      case 3: {
        int64_t v;
        take(&v, sizeof v);
        args.emplace_back(v);
        break;
      }
      case 4: {
        double v;
        take(&v, sizeof v);
        args.emplace_back(v);
        break;
      }
      case 5: {
        const size_t n = i < size ? data[i++] % 32 : 0;
        const size_t m = std::min(n, size - i);
        args.emplace_back(std::string(reinterpret_cast<const char*>(data + i), m));
        i += m;
        break;
      }
      case 6:
        args.emplace_back(MakeJavaList({}));
        break;
      default:
        args.emplace_back(std::make_shared<JavaProxy>("fuzz.Listener"));
        break;
    }
  }
  return args;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (gm::Console::SetEcho(false), true);
  (void)quiet;
  const JavaArgs args = Decode(data, size);
  std::string why;
  using S = std::string;
  const bool checks[] = {
      JavaArgsMatch<>(args, why),           JavaArgsMatch<bool>(args, why),
      JavaArgsMatch<int64_t>(args, why),    JavaArgsMatch<std::shared_ptr<JavaProxy>>(args, why),
      JavaArgsMatch<bool, S, S>(args, why), JavaArgsMatch<S, S, S, S, S, S, S, S>(args, why)};
  for (bool ok : checks)
    if (!ok && why.empty()) __builtin_trap();  // a mismatch always says why
  for (const JavaValue& v : args) JavaKindName(v);
  auto list = MakeJavaList(args);
  for (const char* method : {"size", "get", "clear"}) list->Call(method, args);
  LocaleNative::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
