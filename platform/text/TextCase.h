#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gm {

// Letter case by the rules of a culture (ICU). Text is UTF-8; ill-formed bytes become U+FFFD.
// culture: a language tag or locale id ("tr-TR", "tr_TR", "az", "en-US"); "" is the invariant (root) rules;
// nullopt is the current culture (the process locale). An unknown culture falls back to the root rules.
class TextCase {
 public:
  static std::string ToUpper(std::string_view text, std::optional<std::string_view> culture = std::nullopt);
  static std::string ToLower(std::string_view text, std::optional<std::string_view> culture = std::nullopt);
  // The first letter of every word in title case, the rest in lower case.
  static std::string ToTitle(std::string_view text, std::optional<std::string_view> culture = std::nullopt);
  // The locale id used when no culture is given.
  static std::string CurrentCulture();
};

}  // namespace gm
