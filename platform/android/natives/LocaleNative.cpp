/*
 * Works out the device's language and country and offers them as a locale object. DeviceLocale
 * picks one source, the settings or an environment variable, and Parse splits its text into
 * normalized parts. getDefault calls it anew each time, so a changed setting shows in the next
 * object but not in earlier ones.
 */
#include "platform/android/natives/LocaleNative.h"

#include <cstdlib>

#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"
#include "platform/android/NativeSettings.h"

namespace gm::android {

namespace {
// True for empty text, so callers check the length as well.
bool AllOf(std::string_view s, bool (*pred)(char)) {
  for (char c : s)
    if (!pred(c)) return false;
  return true;
}
bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
}  // namespace

// "PT_br.UTF-8" is cut to "PT_br", split at the underscore and normalized to language "pt" and
// country "BR".
std::optional<LocaleNative::Parts> LocaleNative::Parse(std::string_view text) {
  // Codeset and modifier are not part of the locale's identity.
  text = text.substr(0, text.find_first_of(".@"));
  if (text.empty() || text == "C" || text == "POSIX") return std::nullopt;
  const size_t sep = text.find_first_of("-_");
  std::string_view lang = text.substr(0, sep);
  std::string_view country = sep == std::string_view::npos ? std::string_view{} : text.substr(sep + 1);
  // Further subtags are cut off: "es-419-x" leaves "419" as the country.
  if (const size_t more = country.find_first_of("-_"); more != std::string_view::npos)
    country = country.substr(0, more);
  if (lang.size() < 2 || lang.size() > 3 || !AllOf(lang, IsAlpha)) return std::nullopt;
  Parts p;
  for (char c : lang) p.language += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  // A country of another form is left out while the language is kept, so "de-D1" gives just "de".
  if ((country.size() == 2 && AllOf(country, IsAlpha)) || (country.size() == 3 && AllOf(country, IsDigit)))
    for (char c : country) p.country += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  return p;
}

std::optional<LocaleNative::Parts> LocaleNative::DeviceLocale() {
  const std::string& configured = NativeSettings::Current().locale;
  // A configured text that does not parse means no locale; the environment is not tried as a
  // fallback.
  if (!configured.empty()) return Parse(configured);
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    // The first non-empty variable decides: LC_ALL=C with LANG=de_DE gives no locale.
    if (v && *v) return Parse(v);
  }
  return std::nullopt;
}

void LocaleNative::Register() {
  JavaClass::Define(ClassName, "getDefault", [](const JavaArgs& args) {
    std::string why;
    if (!JavaArgsMatch<>(args, why)) return JavaResult::Fail(why);
    auto parts = DeviceLocale();
    if (!parts) return JavaResult::Ok(std::shared_ptr<JavaObject>());
    auto locale = std::make_shared<JavaObject>(ClassName);
    // Each handler holds its own copy of the parts, so the object does not depend on this call's
    // locals.
    const Parts p = *parts;
    locale->DefineMethod("getLanguage", [p](const JavaArgs&) { return JavaResult::Ok(p.language); });
    locale->DefineMethod("getCountry", [p](const JavaArgs&) { return JavaResult::Ok(p.country); });
    locale->DefineMethod("toString", [p](const JavaArgs&) {
      return JavaResult::Ok(p.country.empty() ? p.language : p.language + "_" + p.country);
    });
    return JavaResult::Ok(locale);
  });
}

}  // namespace gm::android
