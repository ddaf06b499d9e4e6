#pragma once
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/prefs/PreferenceStore.h"

namespace Gearmend {

// Saves and loads one typed value in the preference store; the kind of entry follows from the type alone:
// float and int natively, everything else as text (bool as "True"/"False").
class Data {
 public:
  template <class T>
  static void Save(const std::string& key, const T& value) {
    auto& store = gm::PreferenceStore::Instance();
    if constexpr (std::is_same_v<T, float>)
      store.SetFloat(key, value);
    else if constexpr (std::is_same_v<T, int>)
      store.SetInt(key, value);
    else
      store.SetString(key, ToText(value));
  }

  template <class T>
  static T Load(const std::string& key, const T& defaultValue) {
    auto& store = gm::PreferenceStore::Instance();
    if constexpr (std::is_same_v<T, float>)
      return store.GetFloat(key, defaultValue);
    else if constexpr (std::is_same_v<T, int>)
      return store.GetInt(key, defaultValue);
    else
      return FromText(key, store.GetString(key, ToText(defaultValue)), defaultValue);
  }

  // Changes whenever the store undid a transaction: a value cached under an older generation is stale.
  static uint64_t Generation() { return gm::PreferenceStore::Instance().Generation(); }

  static std::string ToText(bool value) { return value ? "True" : "False"; }
  static std::string ToText(const std::string& value) { return value; }
  template <class T>
  requires std::is_arithmetic_v<T>
  static std::string ToText(T value) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
  }

  // A stored text that does not convert gives the default and a warning naming the key.
  static bool FromText(const std::string& key, std::string_view text, bool defaultValue);
  static std::string FromText(const std::string& key, std::string_view text, const std::string& defaultValue);
  template <class T>
  requires std::is_arithmetic_v<T>
  static T FromText(const std::string& key, std::string_view text, T defaultValue) {
    T value{};
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
      WarnUnreadable(key, text);
      return defaultValue;
    }
    return value;
  }

 private:
  static void WarnUnreadable(const std::string& key, std::string_view text);
};

}  // namespace Gearmend
