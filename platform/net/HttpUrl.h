#pragma once
#include <string>
#include <string_view>

namespace gm {

// The URL rules of the HTTP client, for callers that check before they queue work.
class HttpUrl {
 public:
  // The lower-case scheme of an absolute URL, or empty when url does not parse as one.
  static std::string Scheme(std::string_view url);
  // True for a well-formed absolute http or https URL, the only ones the client fetches.
  static bool IsAllowed(std::string_view url);
};

}  // namespace gm
