#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gm::android {

// The desktop "java.util.Locale": static getDefault() answers the device locale, an object with
// getLanguage(), getCountry() and toString() ("de_DE"), or null when the device has none. The device
// locale is the settings' "locale" when set, else the process locale from the environment (LC_ALL, then
// LC_MESSAGES, then LANG); "C" and "POSIX" mean none. The process's C locale is never changed.
class LocaleNative {
 public:
  static constexpr const char* ClassName = "java.util.Locale";

  struct Parts {
    std::string language;  // lower case, 2 or 3 letters
    std::string country;   // upper case, 2 letters or 3 digits; may be empty
  };
  // "de-DE", "de_DE.UTF-8@euro", "fr": the parts, or nothing when it names no language.
  static std::optional<Parts> Parse(std::string_view text);
  static std::optional<Parts> DeviceLocale();

  static void Register();
};

}  // namespace gm::android
