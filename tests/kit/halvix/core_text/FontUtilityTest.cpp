/*
 * Checks the default font, the per-character lookup and the text validation that joins them: when
 * the requested font lacks a character, validation logs a warning and returns the default font.
 * The default belongs to the current engine run, so every test here works under a live engine.
 */
#include "kit/halvix/core/FontUtility.h"

#include <gtest/gtest.h>

#include "kit/halvix/core/support/ConsoleCapture.h"
#include "platform/core/Engine.h"
#include "platform/ui/Font.h"

namespace Halvix::Utility {
namespace {

class FontUtilityTest : public ::testing::Test {
 protected:
  gm::Engine engine_;
  std::shared_ptr<gm::Font> sans_ = gm::Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  std::shared_ptr<gm::Font> fallback_ = gm::Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
};

TEST_F(FontUtilityTest, DefaultFontIsTheEnginesUntilSet) {
  ASSERT_TRUE(FontUtility::DefaultFont());
  EXPECT_EQ(FontUtility::DefaultFont(), gm::Font::Default());
  FontUtility::SetDefaultFont(fallback_);
  EXPECT_EQ(FontUtility::DefaultFont(), fallback_);
  // Constructing a second engine is enough to drop the font set above, even though the fixture's
  // engine still exists.
  gm::Engine next;  // a new run starts unset
  EXPECT_EQ(FontUtility::DefaultFont(), gm::Font::Default());
}

TEST_F(FontUtilityTest, ControlAndSpacingCharactersAlwaysCount) {
  ASSERT_TRUE(sans_);
  // These code points are accepted before any font is consulted, which is why a null font passes
  // too. An ordinary letter with a null font is refused below.
  for (char32_t c : {U'\t', U'\n', U'\r', char32_t{127}, char32_t{160}, char32_t{8217}}) {
    EXPECT_TRUE(FontUtility::FontHasCharacter(sans_, c)) << static_cast<int>(c);
    EXPECT_TRUE(FontUtility::FontHasCharacter(nullptr, c)) << static_cast<int>(c);
  }
  EXPECT_TRUE(FontUtility::FontHasCharacter(sans_, U'é'));
  EXPECT_FALSE(FontUtility::FontHasCharacter(sans_, U'中'));
  EXPECT_FALSE(FontUtility::FontHasCharacter(nullptr, U'a'));
}

TEST_F(FontUtilityTest, ValidateTextFallsBackAtTheFirstMissingCharacterOnly) {
  ConsoleCapture console;
  FontUtility::SetDefaultFont(fallback_);
  EXPECT_EQ(FontUtility::ValidateText(sans_, "Café \xF0\x9F\x98\x80 tab\t"),
            sans_);  // emoji beyond U+FFFF unchecked
  EXPECT_EQ(console.Count(gm::LogLevel::Warning), 0u);
  // Both 中 and 文 would need the fallback, yet one warning is expected because checking stops at 中.
  // Its number is the decimal code point: 0x4E2D is 20013.
  EXPECT_EQ(FontUtility::ValidateText(sans_, "a中b文"), fallback_);
  ASSERT_EQ(console.Count(gm::LogLevel::Warning), 1u);
  EXPECT_EQ(console.Lines()[0].text, "Unsupported character 中 (20013) in text \"a中b文\"");
}

}  // namespace
}  // namespace Halvix::Utility
