#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace gm {

// MD5 digests for fingerprints (configuration checksums); not for anything that needs a secure hash.
class Md5 {
 public:
  // 32 lower-case hexadecimal digits; empty (and an error line) if the digest is unavailable.
  static std::string HexDigest(const void* data, size_t size);
  static std::string HexDigest(std::string_view bytes) { return HexDigest(bytes.data(), bytes.size()); }
};

}  // namespace gm
