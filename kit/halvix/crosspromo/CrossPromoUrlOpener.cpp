/*
 * Checks a click address by its scheme before the platform opens it, and can turn a store web page
 * into the store's own address form.
 */
#include "kit/halvix/crosspromo/CrossPromoUrlOpener.h"

#include "kit/halvix/core/Log.h"
#include "platform/android/UrlOpener.h"
#include "platform/net/HttpUrl.h"

namespace Halvix::CrossPromo {

bool CrossPromoUrlOpener::IsOpenable(std::string_view url) {
  const std::string scheme = gm::HttpUrl::Scheme(url);
  return scheme == "http" || scheme == "https" || scheme == "market";
}

std::string CrossPromoUrlOpener::StoreTarget(const std::string& url) {
  // Both tests must pass before the rewrite: a URL that is not allowed, or is on another host,
  // comes back unchanged.
  if (!gm::HttpUrl::IsAllowed(url) || !gm::HttpUrl::HostIsOrUnder(gm::HttpUrl::Host(url), StoreWebHost))
    return url;
  return StoreDetailsUrl + gm::HttpUrl::Query(url);
}

bool CrossPromoUrlOpener::Open(const std::string& url) {
  if (!IsOpenable(url)) {
    Log::WarningFormat("[cp] Refused to open '{0}': only http, https and market addresses are opened.", url);
    return false;
  }
  gm::UrlOpener::Open(url);
  return true;
}

}  // namespace Halvix::CrossPromo
