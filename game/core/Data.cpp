/*
 * Turns stored text back into bool and string values for Data::Load and words the warning for text
 * that does not convert. A bool is matched without regard to case, so both "True" as written by
 * ToText and "true" are read.
 */
#include "game/core/Data.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Console.h"

namespace Gearmend {

namespace {
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // std::tolower is undefined for negative values, which a plain char can hold, hence the
           // casts.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}
}  // namespace

bool Data::FromText(const std::string& key, std::string_view text, bool defaultValue) {
  if (EqualsIgnoreCase(text, "true")) return true;
  if (EqualsIgnoreCase(text, "false")) return false;
  WarnUnreadable(key, text);
  return defaultValue;
}

std::string Data::FromText(const std::string&, std::string_view text, const std::string&) {
  return std::string(text);
}

void Data::WarnUnreadable(const std::string& key, std::string_view text) {
  gm::Console::Warning("Preference '" + key + "' holds '" + std::string(text) +
                       "', which is not a value of its type; the default is used");
}

}  // namespace Gearmend
