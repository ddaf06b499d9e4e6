/*
 * Checks UTF-8 encoding and decoding, a few character properties and the lookup of characters in a
 * font file. DecodeUtf8 reads one code point at an offset and moves the offset past it, so calling
 * it until it answers false walks a whole text.
 */
#include "platform/text/Unicode.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/FontCoverage.h"

namespace gm {
namespace {

TEST(Unicode, DecodesEveryLengthAndRoundTrips) {
  const std::u32string points = {U'a', U'é', U'İ', U'א', U'€', U'\U0001F600', U'\U0010FFFF'};
  std::string text;
  for (char32_t cp : points) Unicode::AppendUtf8(text, cp);
  size_t offset = 0;
  std::u32string decoded;
  char32_t cp;
  while (Unicode::DecodeUtf8(text, offset, cp)) decoded.push_back(cp);
  // The loop also ends on a bad sequence, so only an offset at the end proves that all was read.
  EXPECT_EQ(offset, text.size());
  EXPECT_EQ(decoded, points);
}

// Covers a stray continuation byte, overlong forms, a surrogate, a value above U+10FFFF, cut-off
// sequences and a lead byte followed by a letter.
TEST(Unicode, RefusesIllFormedSequences) {
  for (std::string bad : {std::string("\x80"), std::string("\xC0\xAF"), std::string("\xE0\x80\xAF"),
                          std::string("\xED\xA0\x80"), std::string("\xF4\x90\x80\x80"),
                          std::string("\xE2\x82"), std::string("\xF0\x9F\x98"),
                          std::string("\xC3"
                                      "a")}) {
    size_t offset = 0;
    char32_t cp = 0;
    EXPECT_FALSE(Unicode::DecodeUtf8(bad, offset, cp)) << testing::PrintToString(bad);
    // A refusal leaves the offset where it was, so a caller that goes on must step past the bad
    // byte itself.
    EXPECT_EQ(offset, 0u);
  }
  std::string s;
  // Surrogates have no UTF-8 form, so U+FFFD is written instead.
  Unicode::AppendUtf8(s, 0xD800);
  EXPECT_EQ(s, "\xEF\xBF\xBD");
}

TEST(Unicode, Properties) {
  EXPECT_TRUE(Unicode::IsWhiteSpace(U' '));
  EXPECT_TRUE(Unicode::IsWhiteSpace(U'\u00A0'));
  EXPECT_TRUE(Unicode::IsWhiteSpace(U'\u3000'));
  EXPECT_FALSE(Unicode::IsWhiteSpace(U'x'));
  EXPECT_TRUE(Unicode::IsStrongRightToLeft(U'א'));
  EXPECT_TRUE(Unicode::IsStrongRightToLeft(U'ب'));
  EXPECT_FALSE(Unicode::IsStrongRightToLeft(U'a'));
  EXPECT_FALSE(Unicode::IsStrongRightToLeft(U'٣'));  // Arabic-Indic digits are AN, not AL
  EXPECT_EQ(Unicode::Age(U'a'), std::make_pair(1, 1));
  EXPECT_EQ(Unicode::Age(0x0620), std::make_pair(6, 0));
  EXPECT_FALSE(Unicode::IsAssigned(0x0378));
}

TEST(FontCoverage, AnswersFromTheFontsCharacterMap) {
  const std::string dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  EXPECT_TRUE(FontCoverage::HasCharacter(dejavu, U'a'));
  EXPECT_TRUE(FontCoverage::HasCharacter(dejavu, U'é'));
  EXPECT_TRUE(FontCoverage::HasCharacter(dejavu, U'Ж'));
  EXPECT_FALSE(FontCoverage::HasCharacter(dejavu, U'中'));
  EXPECT_FALSE(FontCoverage::HasCharacter("/nonexistent/font.ttf", U'a'));
}

}  // namespace
}  // namespace gm
