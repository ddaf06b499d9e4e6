/*
 * Looks up response headers by name.
 */
#include "platform/net/HttpResponse.h"

#include <algorithm>
#include <cctype>

namespace gm {

std::optional<std::string> HttpResponse::Header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    // Sizes are compared first because std::equal gets no end for name and would read past a
    // shorter one.
    if (key.size() == name.size() && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        }))
      return value;
  }
  return std::nullopt;
}

}  // namespace gm
