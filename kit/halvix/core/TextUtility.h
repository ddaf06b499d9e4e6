#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "kit/halvix/core/TextCaseFormat.h"

namespace Halvix::Utility {

// Letter case and script direction of texts shown to players. Texts are UTF-8. A culture is a language tag
// ("tr-TR", "en"); "" is the invariant culture; no culture means the current one.
class TextUtility {
 public:
  using Culture = std::optional<std::string_view>;

  // Raw returns item unchanged. A value outside TextCaseFormat throws ArgumentOutOfRangeException for
  // "format" (a caller's bug).
  static std::string ToCase(std::string_view item, TextCaseFormat format, Culture culture = std::nullopt);

  // Trims the text, then in every piece between delimiters upper-cases the first non-blank character and
  // lower-cases the rest: "hello WORLD. second ONE" gives "Hello world. Second one".
  static std::string ToSentenceCase(std::string_view item, char32_t delimiter = U'.',
                                    Culture culture = std::nullopt);
  static std::string ToSentenceCase(std::string_view item, Culture culture) {
    return ToSentenceCase(item, U'.', culture);
  }
  // Lower-cases the text, then capitalises the first letter of every word.
  static std::string ToTitleCase(std::string_view item, Culture culture = std::nullopt);

  // Only the case conversion: texts are laid out left to right on this platform, rightToLeft is unused.
  static std::string GetNonWrappedVisualStringFromBdiString(std::string_view text, bool rightToLeft,
                                                            TextCaseFormat caseFormat,
                                                            Culture culture = std::nullopt);

  // True at the first code point of bidirectional class R or AL. Text that is not well-formed UTF-8 writes
  // an error line with a hex dump of its bytes and answers false.
  static bool IsAnyCharacterRightToLeft(std::string_view text);
  // For the code point that starts at byte positionInText; false (with the error line) when no well-formed
  // code point starts there.
  static bool IsCharacterRAndAlCat(std::string_view text, size_t positionInText);
  // The fixed table behind both (Unicode 6.0 data, U+05BE to U+10FFF).
  static bool IsRightToLeftCodePoint(char32_t codePoint);
};

}  // namespace Halvix::Utility
