#pragma once
#include <string>
#include <string_view>

namespace Halvix::CrossPromo {

// Opens the addresses a click leads to. They come from the ad server, so only http, https and the store's
// own scheme are handed to the system; a store web page opens in the store application.
class CrossPromoUrlOpener {
 public:
  static constexpr const char* StoreWebHost = "play.google.com";
  static constexpr const char* StoreDetailsUrl = "market://details";

  static bool IsOpenable(std::string_view url);
  // "market://details" with the URL's query for an http(s) URL on the store's web host or one of its
  // subdomains; any other URL unchanged.
  static std::string StoreTarget(const std::string& url);
  // False (with a warning) when the URL is refused.
  static bool Open(const std::string& url);
};

}  // namespace Halvix::CrossPromo
