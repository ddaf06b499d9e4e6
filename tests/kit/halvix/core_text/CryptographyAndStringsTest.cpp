/*
 * Checks MD5 digests for text and raw bytes, then how the split functions treat empty pieces,
 * empty separators and piece limits.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "kit/halvix/core/CryptographyUtility.h"
#include "kit/halvix/core/StringExtensions.h"

namespace {

using Halvix::Utility::CryptographyUtility;
using PlinthExtension::StringExtensions;
using Pieces = std::vector<std::string>;

TEST(CryptographyUtility, Md5OfTextIsThatOfItsUtf8Bytes) {
  EXPECT_EQ(CryptographyUtility::MD5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  const std::string text = "Ärger über Öl";
  std::vector<std::byte> bytes;
  for (char c : text) bytes.push_back(static_cast<std::byte>(c));
  EXPECT_EQ(CryptographyUtility::MD5(bytes), CryptographyUtility::MD5(text));
  // No bytes at all still have a digest; the result is not an empty string.
  EXPECT_EQ(CryptographyUtility::MD5(std::span<const std::byte>()), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(StringExtensions, Splits) {
  // The leading, doubled and trailing commas would give three empty pieces, and all are dropped.
  EXPECT_EQ(StringExtensions::SplitWithoutEmpty(",a,,b,", ','), (Pieces{"a", "b"}));
  EXPECT_EQ(StringExtensions::SplitWithoutEmpty("", ','), Pieces{});
  // Split keeps the empty piece after the last separator.
  EXPECT_EQ(StringExtensions::Split("a::b::", "::"), (Pieces{"a", "b", ""}));
  EXPECT_EQ(StringExtensions::Split("a:b", ""), (Pieces{"a:b"}));
  // The limit counts pieces, not cuts: with 2, only the first = splits and the rest stays whole. A
  // limit of 0 gives no pieces.
  EXPECT_EQ(StringExtensions::Split("k=v=w", '=', 2), (Pieces{"k", "v=w"}));
  EXPECT_EQ(StringExtensions::Split("k", '=', 2), (Pieces{"k"}));
  EXPECT_EQ(StringExtensions::Split("a,b", ',', 0), Pieces{});
}

}  // namespace
