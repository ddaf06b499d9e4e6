#pragma once
#include <memory>
#include <string_view>

namespace gm {
class Font;
}

namespace Halvix::Utility {

// Picks a font that can show a text: the text's own font when it has every character, else the fallback.
class FontUtility {
 public:
  // The fallback; when unset, the engine's built-in font, loaded once and kept (every engine run starts
  // unset).
  static std::shared_ptr<gm::Font> DefaultFont();
  static void SetDefaultFont(std::shared_ptr<gm::Font> font);

  // Tab, line feed, carriage return, delete, no-break space and the right single quotation mark always
  // count as present; any other character is looked up in the font. A null font has none.
  static bool FontHasCharacter(const std::shared_ptr<gm::Font>& font, char32_t c);
  // sourceFont when it has every character of the text (characters beyond U+FFFF are not checked);
  // otherwise writes one warning naming the first missing character and returns DefaultFont().
  static std::shared_ptr<gm::Font> ValidateText(const std::shared_ptr<gm::Font>& sourceFont,
                                                std::string_view text);
};

}  // namespace Halvix::Utility
