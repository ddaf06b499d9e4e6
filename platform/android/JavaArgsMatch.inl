#pragma once
#include <string>

namespace gm::android {

namespace detail {
template <class T>
constexpr const char* JavaKindOf() {
  if constexpr (std::is_same_v<T, bool>)
    return "boolean";
  else if constexpr (std::is_same_v<T, int32_t>)
    return "int";
  else if constexpr (std::is_same_v<T, int64_t>)
    return "long";
  else if constexpr (std::is_same_v<T, double>)
    return "double";
  else if constexpr (std::is_same_v<T, std::string>)
    return "String";
  else if constexpr (std::is_same_v<T, std::shared_ptr<JavaObject>>)
    return "Object";
  else if constexpr (std::is_same_v<T, std::shared_ptr<JavaProxy>>)
    return "Proxy";
  else
    return "?";
}
}  // namespace detail

template <class... Ts>
bool JavaArgsMatch(const JavaArgs& args, std::string& why) {
  constexpr size_t n = sizeof...(Ts);
  if (args.size() != n) {
    why = "expected " + std::to_string(n) + " argument(s), got " + std::to_string(args.size());
    return false;
  }
  if constexpr (n == 0) {
    return true;
  } else {
    size_t i = 0;
    bool ok = true;
    (
        [&] {
          if (ok && !JavaAs<Ts>(args[i])) {
            why = "argument " + std::to_string(i + 1) + " should be " + detail::JavaKindOf<Ts>() + ", got " +
                  JavaKindName(args[i]);
            ok = false;
          }
          ++i;
        }(),
        ...);
    return ok;
  }
}

}  // namespace gm::android
