#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace gm::android {

class JavaObject;
class JavaProxy;

// One argument or answer crossing the bridge: nothing (a null or void), a boolean, a 32- or 64-bit integer,
// a double, a string, a native object or a listener proxy. The kinds are kept apart as they are on the Java
// side: an int never passes for a long.
using JavaValue = std::variant<std::monostate, bool, int32_t, int64_t, double, std::string,
                               std::shared_ptr<JavaObject>, std::shared_ptr<JavaProxy>>;
using JavaArgs = std::vector<JavaValue>;

// The value as T when it holds exactly that kind (a null object or proxy reads as missing).
template <class T>
std::optional<T> JavaAs(const JavaValue& v) {
  if (const T* p = std::get_if<T>(&v)) {
    if constexpr (std::is_same_v<T, std::shared_ptr<JavaObject>> ||
                  std::is_same_v<T, std::shared_ptr<JavaProxy>>)
      if (!*p) return std::nullopt;
    return *p;
  }
  return std::nullopt;
}

// The Java name of the kind a value holds ("boolean", "int", "long", "double", "String", "Object", "Proxy",
// "null").
const char* JavaKindName(const JavaValue& v);

// The outcome of a call: a failed call carries the reason (also written to the console where it happened).
struct JavaResult {
  bool ok = false;
  JavaValue value;
  std::string error;

  static JavaResult Ok(JavaValue v = {}) { return JavaResult{true, std::move(v), {}}; }
  static JavaResult Fail(std::string why) { return JavaResult{false, {}, std::move(why)}; }
  template <class T>
  std::optional<T> As() const {
    return ok ? JavaAs<T>(value) : std::nullopt;
  }
};

// Checks that args hold exactly the kinds Ts, in order; on a mismatch why names the first one that differs.
template <class... Ts>
bool JavaArgsMatch(const JavaArgs& args, std::string& why);

}  // namespace gm::android

#include "platform/android/JavaArgsMatch.inl"
