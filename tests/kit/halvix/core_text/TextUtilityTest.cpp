/*
 * Covers culture-aware case conversion and the detection of right-to-left characters in UTF-8
 * text. Detection is tested at three levels: whole strings, a character at a byte offset, and
 * single code points looked up in a table. That table is checked by hand-picked edges and then in
 * full against the platform's Unicode data. Malformed text must give false and a logged error
 * instead of an exception.
 */
#include "kit/halvix/core/TextUtility.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kit/halvix/core/ArgumentOutOfRangeException.h"
#include "kit/halvix/core/support/ConsoleCapture.h"
#include "platform/core/Engine.h"
#include "platform/text/Unicode.h"

namespace Halvix::Utility {
namespace {

TEST(TextUtility, TurkishDottedAndDotlessIFollowTheCulture) {
  EXPECT_EQ(TextUtility::ToCase("i", TextCaseFormat::UpperCase, "tr-TR"), "İ");
  EXPECT_EQ(TextUtility::ToCase("I", TextCaseFormat::LowerCase, "tr-TR"), "ı");
  EXPECT_EQ(TextUtility::ToCase("i", TextCaseFormat::UpperCase, "en-US"), "I");
  EXPECT_EQ(TextUtility::ToCase("I", TextCaseFormat::LowerCase, "en-US"), "i");
  EXPECT_EQ(TextUtility::ToCase("istanbul ISPARTA", TextCaseFormat::TitleCase, "tr"), "İstanbul Isparta");
  EXPECT_EQ(TextUtility::ToSentenceCase("iyi GÜNLER. ILIK su", "tr"), "İyi günler. Ilık su");
}

TEST(TextUtility, FormatsOutsideTheEnumAreRefusedNamingTheParameter) {
  EXPECT_EQ(TextUtility::ToCase("MiXeD", TextCaseFormat::Raw), "MiXeD");
  // The casts produce values on both sides of the enum's range, so a check of the upper bound
  // alone would let -1 through.
  for (int value : {-1, 5, 1000}) {
    try {
      TextUtility::ToCase("x", static_cast<TextCaseFormat>(value));
      ADD_FAILURE() << value << " accepted";
    } catch (const ArgumentOutOfRangeException& e) {
      EXPECT_EQ(e.ParamName(), "format");
      EXPECT_NE(std::string(e.what()).find("Unsupported TextCaseFormat"), std::string::npos);
    }
  }
}

TEST(TextUtility, SentenceCase) {
  // Each full stop starts a new sentence even without a space after it, so "a.b" becomes "A.B".
  // Outer spaces are trimmed, which leaves nothing of a blank string, while spaces between
  // sentences stay.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"hello WORLD. second ONE", "Hello world. Second one"},
      {"a.b.", "A.B."},
      {"a.b", "A.B"},
      {"   ", ""},
      {"", ""},
      {"  padded TEXT.  ", "Padded text."},
      {"one..TWO", "One..Two"},
      {"é. ÉCOLE", "É. École"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(TextUtility::ToSentenceCase(in, "en"), out) << '"' << in << '"';
  // With ! passed as the separator, it takes over the role of the full stop in starting sentences.
  EXPECT_EQ(TextUtility::ToSentenceCase("first! SECOND!", U'!', "en"), "First! Second!");
  EXPECT_EQ(TextUtility::ToCase("a.bC", TextCaseFormat::SentenceCase, "en"), "A.Bc");
  EXPECT_EQ(TextUtility::GetNonWrappedVisualStringFromBdiString("ab", true, TextCaseFormat::UpperCase, "en"),
            "AB");
}

TEST(TextUtility, TitleCaseLowersFirst) {
  EXPECT_EQ(TextUtility::ToTitleCase("hELLO wORLD", "en"), "Hello World");
  // Without the lowering step an all-capitals word could pass through unchanged; acronyms
  // therefore lose their capitals.
  EXPECT_EQ(TextUtility::ToTitleCase("NASA RULES", "en"), "Nasa Rules");
}

TEST(TextUtility, RightToLeftDetection) {
  EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft(""));
  EXPECT_FALSE(
      TextUtility::IsAnyCharacterRightToLeft("plain Latin with emoji \xF0\x9F\x98\x80 and \xF0\x9F\x9A\x97"));
  EXPECT_TRUE(TextUtility::IsAnyCharacterRightToLeft("Hebrew \xD7\x90 inside"));  // U+05D0
  EXPECT_TRUE(TextUtility::IsAnyCharacterRightToLeft("\xD8\xA8"));                // U+0628 Arabic beh
  EXPECT_TRUE(TextUtility::IsAnyCharacterRightToLeft("mark \xE2\x80\x8F"));       // U+200F
  EXPECT_TRUE(TextUtility::IsAnyCharacterRightToLeft("\xF0\x90\xA4\x80"));        // U+10900 Phoenician
  EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft("digits \xD9\xA3"));        // U+0663, class AN
  // The position is a byte offset: 0 and 1 are the Latin letters, and 2 is the first byte of the
  // two-byte Hebrew letter.
  std::string text = "ab\xD7\x90";
  EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat(text, 1));
  EXPECT_TRUE(TextUtility::IsCharacterRAndAlCat(text, 2));
}

// The table's edges and the ranges it is known by.
TEST(TextUtility, RightToLeftTableEdges) {
  // Isolated entries such as 0x05BE and 0x05C0 sit beside the ends of longer runs such as 0x05D0
  // to 0x05EA, so a range that is off by one fails here.
  for (char32_t cp :
       {0x05BEu, 0x05C0u, 0x05C3u, 0x05C6u, 0x05D0u, 0x05EAu, 0x05F0u, 0x05F4u, 0x0608u, 0x060Bu, 0x060Du,
        0x061Bu, 0x061Eu, 0x064Au, 0x066Du, 0x0671u, 0x06D5u, 0x06FAu, 0x070Du, 0x0710u, 0x0712u, 0x072Fu,
        0x074Du, 0x07A5u, 0x07B1u, 0x07C0u, 0x07EAu, 0x07FAu, 0x0800u, 0x0815u, 0x081Au, 0x0824u, 0x0828u,
        0x0830u, 0x083Eu, 0x0840u, 0x0858u, 0x085Eu, 0x200Fu, 0xFB1Du, 0xFEFCu, 0x10800u})
    EXPECT_TRUE(TextUtility::IsRightToLeftCodePoint(cp)) << std::hex << static_cast<unsigned>(cp);
  // Many of these are direct neighbours of accepted values: 0x05BD precedes 0x05BE, 0x05EB follows
  // 0x05EA and 0xFEFD follows 0xFEFC.
  for (char32_t cp : {0x0041u, 0x05BDu, 0x05BFu, 0x05EBu, 0x061Cu, 0x064Bu, 0x070Fu, 0x0711u, 0x08A0u,
                      0x200Eu, 0xFB1Eu, 0xFEFDu, 0x11000u, 0x1E800u, 0x1EE00u})
    EXPECT_FALSE(TextUtility::IsRightToLeftCodePoint(cp)) << std::hex << static_cast<unsigned>(cp);
}

// The checked-in table is what its generator gives from the system's Unicode data.
TEST(TextUtility, RightToLeftTableMatchesTheUnicodeData) {
  // Walks all 1114112 code points, surrogates included. ASSERT ends the test at the first
  // mismatch, so a shifted range does not flood the output.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    // The table is frozen at Unicode 6.0. Ages compare as pairs, major before minor, so (5, 2)
    // passes and (6, 1) does not, which keeps out 0x08A0. Strong right-to-left characters above
    // 0x10FFF, such as 0x1E800, are excluded by the bound, and 0x070F by name.
    bool expected = cp >= 0x05BE && cp <= 0x10FFF && cp != 0x070F && gm::Unicode::IsAssigned(cp) &&
                    gm::Unicode::Age(cp) <= std::make_pair(6, 0) && gm::Unicode::IsStrongRightToLeft(cp);
    ASSERT_EQ(TextUtility::IsRightToLeftCodePoint(cp), expected) << std::hex << static_cast<unsigned>(cp);
  }
}

TEST(TextUtility, BrokenTextIsReportedWithAHexDump) {
  gm::Engine engine;
  ConsoleCapture console;
  // 0xD7 opens a two-byte sequence that never finishes. The valid "ok" before it does not spare
  // the string from being reported.
  EXPECT_FALSE(TextUtility::IsAnyCharacterRightToLeft("ok\xD7"));
  ASSERT_EQ(console.Count(gm::LogLevel::Error), 1u);
  std::string line = console.Lines()[0].text;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // wording after "Inner exception:" is left open.
  EXPECT_EQ(line.rfind("Exception in Right-To-Left text validation.\nOriginal string:\nok\xD7\nHex string "
                       "dump:\n6F 6B D7\n"
                       "Inner exception:\n",
                       0),
            0u)
      << line;
  console.Clear();
  // Offset 1 is the continuation byte 0x90. It is reported as broken text, not moved back to the
  // start of the letter, so callers must pass the offset of a first byte.
  EXPECT_FALSE(TextUtility::IsCharacterRAndAlCat("\xD7\x90", 1));  // in the middle of a sequence
  EXPECT_EQ(console.Count(gm::LogLevel::Error), 1u);
}

}  // namespace
}  // namespace Halvix::Utility
