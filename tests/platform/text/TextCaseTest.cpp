/*
 * Checks that case mapping follows the culture name, including mappings that change the length,
 * and copes with bad input.
 */
#include "platform/text/TextCase.h"

#include <gtest/gtest.h>

namespace gm {
namespace {

TEST(TextCase, FollowsTheCulture) {
  EXPECT_EQ(TextCase::ToUpper("istanbul", "tr-TR"), "İSTANBUL");
  EXPECT_EQ(TextCase::ToLower("ISPARTA", "tr"), "ısparta");
  EXPECT_EQ(TextCase::ToUpper("istanbul", "en-US"), "ISTANBUL");
  EXPECT_EQ(TextCase::ToLower("ISPARTA", ""), "isparta");
  EXPECT_EQ(TextCase::ToUpper("straße", "de_DE"), "STRASSE");
  EXPECT_EQ(TextCase::ToTitle("hELLO wORLD of iSTANBUL", "tr"), "Hello World Of İstanbul");
  EXPECT_EQ(TextCase::ToTitle("ijsland", "nl"), "IJsland");
}

TEST(TextCase, UnknownCultureAndBrokenTextAreHandled) {
  EXPECT_EQ(TextCase::ToUpper("abc", "not a culture!"), "ABC");
  // The lone FF byte becomes U+FFFD. The literal is split because b is a hex digit and would
  // otherwise join the \xFF escape.
  EXPECT_EQ(TextCase::ToUpper("a\xFF"
                              "b",
                              "en"),
            "A\xEF\xBF\xBD"
            "B");
  EXPECT_EQ(TextCase::ToUpper("", "tr"), "");
}

}  // namespace
}  // namespace gm
