/*
 * Chooses the font for a text by decoding its UTF-8 one character at a time and stopping at the
 * first one the source font lacks. The fallback font is shared by all callers behind one mutex and
 * fetched when first needed; a callback given to the static registry drops it again.
 */
#include "kit/halvix/core/FontUtility.h"

#include <mutex>
#include <string>

#include "kit/halvix/core/Log.h"
#include "platform/core/StaticRegistry.h"
#include "platform/text/FontCoverage.h"
#include "platform/text/Unicode.h"
#include "platform/ui/Font.h"

namespace Halvix::Utility {

namespace {

std::mutex mutex;
std::shared_ptr<gm::Font> defaultFont;

// The bool exists only so that the registration runs during static initialization.
const bool registered = gm::StaticRegistry::Register([] {
  std::lock_guard lock(mutex);
  defaultFont.reset();
});

}  // namespace

std::shared_ptr<gm::Font> FontUtility::DefaultFont() {
  std::lock_guard lock(mutex);
  // Fetched with the mutex held, so two threads cannot both do it. The mutex is not recursive:
  // Font::Default() must not call back into DefaultFont or SetDefaultFont.
  if (!defaultFont) defaultFont = gm::Font::Default();
  return defaultFont;
}

// Passing null unsets the fallback, and the next DefaultFont call fetches the built-in font.
void FontUtility::SetDefaultFont(std::shared_ptr<gm::Font> font) {
  std::lock_guard lock(mutex);
  defaultFont = std::move(font);
}

bool FontUtility::FontHasCharacter(const std::shared_ptr<gm::Font>& font, char32_t c) {
  switch (c) {
    case 9:
    case 10:
    case 13:
    case 127:
    case 160:
    case 8217:
      return true;
    default:
      break;
  }
  // A loaded font is named after its file.
  return font && gm::FontCoverage::HasCharacter(font->Name(), c);
}

std::shared_ptr<gm::Font> FontUtility::ValidateText(const std::shared_ptr<gm::Font>& sourceFont,
                                                    std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    size_t next = at;
    char32_t c;
    // Decoding advances the copy in next, so after a failure the scan resumes exactly one byte
    // further on.
    if (!gm::Unicode::DecodeUtf8(text, next, c)) {
      ++at;  // not a character; nothing to look up
      continue;
    }
    at = next;
    if (c > 0xFFFF) continue;  // the halves of a surrogate pair were never looked up one by one
    if (!FontHasCharacter(sourceFont, c)) {
      std::string glyph;
      gm::Unicode::AppendUtf8(glyph, c);
      Log::WarningFormat("Unsupported character {0} ({1}) in text \"{2}\"", glyph, static_cast<int>(c),
                         std::string(text));
      // The fallback is returned without being checked against the text.
      return DefaultFont();
    }
  }
  return sourceFont;
}

}  // namespace Halvix::Utility
