/*
 * Reads the default Java locale and keeps the resulting culture and region in one static state
 * that the getters expose. Language and country codes are used only if they are ASCII letters of a
 * fitting length. Culture and region fall back separately, so one can be set while the other stays
 * invariant.
 */
#include "kit/halvix/core/SystemLocaleProvider.h"

#include "platform/android/JavaClass.h"
#include "platform/android/JavaObject.h"
#include "platform/core/StaticRegistry.h"

namespace Halvix {

namespace {
struct State {
  bool initialized = false;
  CultureInfo culture;
  RegionInfo region = SystemLocaleProvider::CurrentRegion();
};
State state;
const bool registered = gm::StaticRegistry::Register([] { state = State{}; });

bool IsLetters(const std::string& s, size_t min, size_t max) {
  if (s.size() < min || s.size() > max) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
  return true;
}
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
// A missing result becomes an empty string, which IsLetters then rejects.
std::string Text(const std::shared_ptr<gm::android::JavaObject>& o, const char* method) {
  return o->Call(method).As<std::string>().value_or("");
}
}  // namespace

std::string CultureInfo::TwoLetterISOLanguageName() const {
  if (Name.empty()) return "iv";
  // "de-DE" gives "de"; with no '-' in the name, find returns npos and substr takes all of it.
  return Lower(Name.substr(0, Name.find('-')));
}

void SystemLocaleProvider::Initialize() {
  (void)registered;
  // Set before the platform is asked, so the provider counts as initialized even when no locale is
  // obtained.
  state.initialized = true;
  auto locale = gm::android::JavaClass("java.util.Locale")
                    .CallStatic("getDefault")
                    .As<std::shared_ptr<gm::android::JavaObject>>();
  if (!locale) {
    state.culture = CurrentCulture();
    state.region = CurrentRegion();
    return;
  }
  const std::string language = Text(*locale, "getLanguage");
  const std::string country = Text(*locale, "getCountry");
  // A country that is not two letters leaves the region invariant: with language "es" and country
  // "419" the region is "IV" and the culture just "es".
  state.region = IsLetters(country, 2, 2) ? RegionInfo{Upper(country)} : CurrentRegion();
  if (IsLetters(language, 2, 3) && IsLetters(country, 2, 2))
    state.culture = CultureInfo{Lower(language) + "-" + Upper(country)};
  else if (IsLetters(language, 2, 3))
    state.culture = CultureInfo{Lower(language)};
  else
    state.culture = CurrentCulture();
}

bool SystemLocaleProvider::IsInitialized() {
  return state.initialized;
}
// Refers to the static state itself, so a reference held across Initialize shows the new value.
const CultureInfo& SystemLocaleProvider::Culture() {
  return state.culture;
}
const RegionInfo& SystemLocaleProvider::Region() {
  return state.region;
}

}  // namespace Halvix
