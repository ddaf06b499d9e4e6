#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace gm {

// Code points and their properties from the system's Unicode data.
class Unicode {
 public:
  // Reads the code point starting at offset and moves offset past it. False (offset unchanged) for a
  // sequence that is not well-formed UTF-8: truncated, overlong, a surrogate, above U+10FFFF, or an offset
  // that is not at the start of a sequence.
  static bool DecodeUtf8(std::string_view text, size_t& offset, char32_t& codePoint);
  // Appends the UTF-8 form; anything that is not a scalar value becomes U+FFFD.
  static void AppendUtf8(std::string& out, char32_t codePoint);

  // The White_Space property (spaces, tabs, line breaks, no-break and ideographic spaces).
  static bool IsWhiteSpace(char32_t codePoint);
  // Bidirectional class R (right-to-left) or AL (Arabic letter).
  static bool IsStrongRightToLeft(char32_t codePoint);
  static bool IsAssigned(char32_t codePoint);
  // The Unicode version (major, minor) that assigned the code point; (0, 0) when unassigned.
  static std::pair<int, int> Age(char32_t codePoint);
};

}  // namespace gm
