/*
 * Compares MD5 hex output with known digests, then hashes a buffer holding a zero byte through
 * both the pointer-and-length call and the string view call.
 */
#include "platform/crypto/Md5.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace gm {
namespace {

// The test suite of RFC 1321, appendix A.5.
TEST(Md5, MatchesTheReferenceSuite) {
  const std::vector<std::pair<std::string, std::string>> suite = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& [input, digest] : suite) EXPECT_EQ(Md5::HexDigest(input), digest) << '"' << input << '"';
}

TEST(Md5, HashesEmbeddedZeroBytes) {
  const char bytes[] = {'a', '\0', 'b'};
  // Skipping the zero byte would leave "ab", so equal digests here would mean that a byte was
  // lost.
  EXPECT_NE(Md5::HexDigest(bytes, 3), Md5::HexDigest("ab"));
  // The array has no terminator, so the view has to be given its length.
  EXPECT_EQ(Md5::HexDigest(bytes, 3), Md5::HexDigest(std::string_view(bytes, 3)));
}

}  // namespace
}  // namespace gm
