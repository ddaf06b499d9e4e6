#pragma once
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace Halvix::Utility {

template <class T>
concept HasToStringMember = requires(const T& v) {
  { v.ToString() } -> std::convertible_to<std::string>;
};

// One argument of a composite format ("{0}", "{1:F2}"). It holds a view of the caller's value and is turned
// into text only when the message is formatted, so building one costs nothing and allocates nothing.
// Text arguments are views: the formatted call must finish before the caller's string goes away.
class FormatArg {
 public:
  enum class Kind : uint8_t { Null, Bool, Int, UInt, Float, Double, Char, Text, Custom };

  FormatArg() = default;
  FormatArg(std::nullptr_t) {}
  FormatArg(bool v) : kind_(Kind::Bool) { u_.i = v ? 1 : 0; }
  FormatArg(char v) : kind_(Kind::Char) { u_.c = v; }
  template <class T>
  requires(std::signed_integral<T> && !std::same_as<T, char> && !std::same_as<T, bool>) FormatArg(T v)
      : kind_(Kind::Int) {
    u_.i = v;
  }
  template <class T>
  requires(std::unsigned_integral<T> && !std::same_as<T, bool> && !std::same_as<T, char>) FormatArg(T v)
      : kind_(Kind::UInt) {
    u_.u = v;
  }
  FormatArg(float v) : kind_(Kind::Float) { u_.f = v; }
  FormatArg(double v) : kind_(Kind::Double) { u_.d = v; }
  FormatArg(const char* s) {
    if (s) Set(std::string_view(s));
  }
  FormatArg(std::string_view s) { Set(s); }
  FormatArg(const std::string& s) { Set(s); }
  template <class E>
  requires std::is_enum_v<E> FormatArg(E e) : kind_(Kind::Int) { u_.i = static_cast<int64_t>(e); }
  // Anything with a ToString() member is converted lazily.
  template <class T>
  requires(HasToStringMember<T> && !std::is_convertible_v<const T&, std::string_view>) FormatArg(const T& v)
      : kind_(Kind::Custom) {
    u_.custom.object = &v;
    u_.custom.append = [](const void* o, std::string& out) { out += static_cast<const T*>(o)->ToString(); };
  }

  Kind kind() const { return kind_; }
  bool boolValue() const { return u_.i != 0; }
  int64_t intValue() const { return u_.i; }
  uint64_t uintValue() const { return u_.u; }
  float floatValue() const { return u_.f; }
  double doubleValue() const { return u_.d; }
  char charValue() const { return u_.c; }
  std::string_view text() const { return {u_.text.data, u_.text.size}; }
  void AppendCustom(std::string& out) const { u_.custom.append(u_.custom.object, out); }

 private:
  void Set(std::string_view s) {
    kind_ = Kind::Text;
    u_.text.data = s.data();
    u_.text.size = s.size();
  }

  Kind kind_ = Kind::Null;
  union {
    int64_t i;
    uint64_t u;
    float f;
    double d;
    char c;
    struct {
      const char* data;
      size_t size;
    } text;
    struct {
      const void* object;
      void (*append)(const void*, std::string&);
    } custom;
  } u_{};
};

}  // namespace Halvix::Utility
