/*
 * Chooses at compile time how a C++ type is read from and written to a gm::Json value. Scalars,
 * strings and enums convert directly; vectors, maps, optionals and shared pointers recurse into
 * the traits of their element type; other types end in the primary template, which asks the
 * TypeRegistry. Containers therefore share the leniency of their elements, and an element that
 * does not fit makes the container around it report false too.
 */
#pragma once
#include <charconv>
#include <cmath>
#include <concepts>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "kit/halvix/core/TypeRegistry.h"
#include "platform/json/Json.h"

namespace Halvix {

// How a field type turns into JSON and back. Reading is lenient in one way on purpose: the kit's
// configuration is a tree of text values, so numbers and flags are also read from their text ("7", "true").
// FromJson returns false and leaves the value as it was when the JSON does not fit.
// Classes without a specialisation are read and written through their TypeRegistry fields.
template <class T>
struct JsonTraits {
  // A class that is not registered is written as null, and reading one returns false.
  static gm::Json ToJson(const T& value) {
    const TypeInfo* info = TypeRegistry::Find<T>();
    return info ? info->ToJson(&value) : gm::Json();
  }
  static bool FromJson(const gm::Json& json, T& value) {
    const TypeInfo* info = TypeRegistry::Find<T>();
    return info && info->FromJson(&value, json);
  }
};

namespace detail {
// Folds only the ASCII letters A to Z, so the result does not depend on the locale.
inline bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}
}  // namespace detail

template <>
struct JsonTraits<gm::Json> {
  static gm::Json ToJson(const gm::Json& v) { return v; }
  static bool FromJson(const gm::Json& json, gm::Json& v) {
    v = json;
    return true;
  }
};

template <>
struct JsonTraits<bool> {
  static gm::Json ToJson(bool v) { return v; }
  static bool FromJson(const gm::Json& json, bool& v) {
    if (json.is_boolean()) {
      v = json.get<bool>();
      return true;
    }
    // Any integer other than 0 reads as true; a float such as 1.0 is refused.
    if (json.is_number_integer()) {
      v = json.get<int64_t>() != 0;
      return true;
    }
    // "TRUE" and "1" read as true, "False" and "0" as false. Other text, such as "yes" or an empty
    // string, is refused and v keeps its value.
    if (json.is_string()) {
      const auto& s = json.get_ref<const std::string&>();
      if (detail::EqualsIgnoreCase(s, "true") || s == "1") {
        v = true;
        return true;
      }
      if (detail::EqualsIgnoreCase(s, "false") || s == "0") {
        v = false;
        return true;
      }
    }
    return false;
  }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct JsonTraits<T> {
  static gm::Json ToJson(T v) { return v; }
  static bool FromJson(const gm::Json& json, T& v) {
    // Must come before the signed case: is_number_integer also holds for unsigned values, and one
    // above the int64_t maximum would change its value when read as int64_t.
    if (json.is_number_unsigned()) return Fit(json.get<uint64_t>(), v);
    if (json.is_number_integer()) return Fit(json.get<int64_t>(), v);
    if (json.is_number_float()) {
      double d = json.get<double>();
      // Only whole floats are taken: 3.0 reads as 3, 3.5 is refused. Below 9.0e15 a double still
      // holds each integer exactly and the cast to int64_t cannot overflow.
      if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 9.0e15)
        return Fit(static_cast<int64_t>(d), v);
      return false;
    }
    if (json.is_string()) {
      const auto& s = json.get_ref<const std::string&>();
      T parsed{};
      // The whole text must be the number and must fit T, so "7a", " 7" and "" are refused, as is
      // "300" for a uint8_t. Parsing into a local keeps v unchanged on failure.
      auto r = std::from_chars(s.data(), s.data() + s.size(), parsed);
      if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
      v = parsed;
      return true;
    }
    return false;
  }

 private:
  // Range check before the narrowing cast. Negative numbers are compared as signed and positive
  // ones as uint64_t, so no comparison mixes signs: for int8_t, -129 fails against -128 and 200
  // fails against 127, while for an unsigned T any negative number is refused.
  template <class N>
  static bool Fit(N n, T& v) {
    if constexpr (std::is_signed_v<N>) {
      if (n < 0 && std::is_unsigned_v<T>) return false;
      if constexpr (std::is_signed_v<T>)
        if (n < static_cast<int64_t>(std::numeric_limits<T>::min())) return false;
    }
    if (n > 0 && static_cast<uint64_t>(n) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
      return false;
    v = static_cast<T>(n);
    return true;
  }
};

template <std::floating_point T>
struct JsonTraits<T> {
  // JSON has no NaN or infinity, so these are written as null. Null is not a number, so reading it
  // back into a plain float or double returns false.
  static gm::Json ToJson(T v) { return std::isfinite(v) ? gm::Json(v) : gm::Json(); }
  static bool FromJson(const gm::Json& json, T& v) {
    if (json.is_number()) {
      v = json.get<T>();
      return true;
    }
    if (json.is_string()) {
      const auto& s = json.get_ref<const std::string&>();
      T parsed{};
      auto r = std::from_chars(s.data(), s.data() + s.size(), parsed);
      if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
      v = parsed;
      return true;
    }
    return false;
  }
};

template <>
struct JsonTraits<std::string> {
  static gm::Json ToJson(const std::string& v) { return v; }
  static bool FromJson(const gm::Json& json, std::string& v) {
    if (json.is_string()) {
      v = json.get<std::string>();
      return true;
    }
    if (json.is_null()) {
      v.clear();
      return true;
    }
    // Scalars are taken as their JSON text, so 7 becomes "7" and true becomes "true". Objects and
    // arrays are refused.
    if (json.is_number() || json.is_boolean()) {
      v = json.dump();
      return true;
    }
    return false;
  }
};

template <class E>
requires std::is_enum_v<E>
struct JsonTraits<E> {
  using U = std::underlying_type_t<E>;
  // Enums travel as their underlying number, not by name. Reading goes through the traits of the
  // underlying type, so the text "2" works as well as 2, and the range check is that of the
  // underlying type.
  static gm::Json ToJson(E v) { return static_cast<U>(v); }
  static bool FromJson(const gm::Json& json, E& v) {
    U u{};
    if (!JsonTraits<U>::FromJson(json, u)) return false;
    v = static_cast<E>(u);
    return true;
  }
};

template <class T>
struct JsonTraits<std::vector<T>> {
  static gm::Json ToJson(const std::vector<T>& v) {
    gm::Json out = gm::Json::array();
    for (const auto& e : v) out.push_back(JsonTraits<T>::ToJson(e));
    return out;
  }
  // Elements that do not fit are left out; the result then reports false.
  static bool FromJson(const gm::Json& json, std::vector<T>& v) {
    if (json.is_null()) {
      v.clear();
      return true;
    }
    if (!json.is_array()) return false;
    // Collected apart and moved in at the end, so old elements never mix with new ones. v is
    // replaced even when the result is false: ["1","x","3"] read into a vector of int leaves {1,
    // 3} and returns false.
    std::vector<T> out;
    out.reserve(json.size());
    bool ok = true;
    for (const auto& e : json) {
      T item{};
      if (JsonTraits<T>::FromJson(e, item))
        out.push_back(std::move(item));
      else
        ok = false;
    }
    v = std::move(out);
    return ok;
  }
};

template <class T>
struct JsonTraits<std::map<std::string, T>> {
  static gm::Json ToJson(const std::map<std::string, T>& v) {
    gm::Json out = gm::Json::object();
    for (const auto& [k, e] : v) out[k] = JsonTraits<T>::ToJson(e);
    return out;
  }
  static bool FromJson(const gm::Json& json, std::map<std::string, T>& v) {
    if (json.is_null()) {
      v.clear();
      return true;
    }
    if (!json.is_object()) return false;
    // Works like the vector: null empties the map, entries that do not fit are skipped, and the
    // rest replaces the old content even when false is returned.
    std::map<std::string, T> out;
    bool ok = true;
    for (auto it = json.begin(); it != json.end(); ++it) {
      T item{};
      if (JsonTraits<T>::FromJson(it.value(), item))
        out.emplace(it.key(), std::move(item));
      else
        ok = false;
    }
    v = std::move(out);
    return ok;
  }
};

template <class T>
struct JsonTraits<std::optional<T>> {
  static gm::Json ToJson(const std::optional<T>& v) { return v ? JsonTraits<T>::ToJson(*v) : gm::Json(); }
  static bool FromJson(const gm::Json& json, std::optional<T>& v) {
    if (json.is_null()) {
      v.reset();
      return true;
    }
    // Read into a temporary so that a failure leaves v alone. An optional vector with one bad
    // element thus keeps its old value instead of taking the shortened list.
    T item{};
    if (!JsonTraits<T>::FromJson(json, item)) return false;
    v = std::move(item);
    return true;
  }
};

template <class T>
struct JsonTraits<std::shared_ptr<T>> {
  static gm::Json ToJson(const std::shared_ptr<T>& v) { return v ? JsonTraits<T>::ToJson(*v) : gm::Json(); }
  static bool FromJson(const gm::Json& json, std::shared_ptr<T>& v) {
    if (json.is_null()) {
      v.reset();
      return true;
    }
    // A new object is created rather than filling the current one, so other holders of the old
    // pointer see no change and a failed read keeps the old object.
    std::shared_ptr<T> item;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
      item = std::make_shared<T>();
    } else {
      // An abstract T, or one without a default constructor, can only be created through its
      // registration. If that gives no object, the read fails.
      const TypeInfo* info = TypeRegistry::Find<T>();
      if (info) item = info->CreateAs<T>();
    }
    if (!item || !JsonTraits<T>::FromJson(json, *item)) return false;
    v = std::move(item);
    return true;
  }
};

}  // namespace Halvix
