#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace gm {

// The URL rules of the HTTP client, for callers that check before they queue work, and the few URL edits the
// kits make (parsed and rebuilt by the URL parser of the HTTP library, never by string search).
class HttpUrl {
 public:
  // The lower-case scheme of an absolute URL, or empty when url does not parse as one.
  static std::string Scheme(std::string_view url);
  // True for a well-formed absolute http or https URL, the only ones the client fetches.
  static bool IsAllowed(std::string_view url);
  // The lower-case host of an absolute URL; empty when there is none or the URL does not parse.
  static std::string Host(std::string_view url);
  // The query with its leading '?', or empty when the URL has none.
  static std::string Query(std::string_view url);
  // url with its path replaced by path (a leading '/' is added when missing) and no query or fragment;
  // nothing when url is not an absolute http or https URL.
  static std::optional<std::string> WithPath(std::string_view url, std::string_view path);
  // reference resolved against the absolute base (an absolute reference stands as it is); nothing when
  // either does not parse.
  static std::optional<std::string> Resolve(std::string_view base, std::string_view reference);
  // True when host equals domain or is a subdomain of it (compared without regard to case).
  static bool HostIsOrUnder(std::string_view host, std::string_view domain);
};

}  // namespace gm
