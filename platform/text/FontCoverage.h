#pragma once
#include <string>

namespace gm {

// Which characters a font file covers (its character map), to pick a fallback before a text is drawn.
// Safe from any thread; each file is opened once and kept.
class FontCoverage {
 public:
  // False when the font maps the code point to no glyph, or the file is not a readable font (one error line
  // per file).
  static bool HasCharacter(const std::string& fontPath, char32_t codePoint);
};

}  // namespace gm
