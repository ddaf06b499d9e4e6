#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace Halvix::Utility {

// Checksums of configuration texts.
class CryptographyUtility {
 public:
  // The MD5 digest of the text's UTF-8 bytes, as 32 lower-case hexadecimal digits.
  static std::string MD5(std::string_view input);
  static std::string MD5(std::span<const std::byte> data);
};

}  // namespace Halvix::Utility
