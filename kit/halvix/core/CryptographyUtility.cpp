/*
 * Passes text or raw bytes to the platform's MD5 and returns the hexadecimal digest, keeping no
 * state.
 */
#include "kit/halvix/core/CryptographyUtility.h"

#include "platform/crypto/Md5.h"

namespace Halvix::Utility {

std::string CryptographyUtility::MD5(std::string_view input) {
  return gm::Md5::HexDigest(input);
}

std::string CryptographyUtility::MD5(std::span<const std::byte> data) {
  return gm::Md5::HexDigest(data.data(), data.size());
}

}  // namespace Halvix::Utility
