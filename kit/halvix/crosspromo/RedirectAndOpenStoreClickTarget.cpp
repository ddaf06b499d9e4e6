/*
 * Sends the tracking request for a click and opens the resulting address once the answer arrives.
 * Each path reports through done once: false hands the click on, true ends it.
 */
#include "kit/halvix/crosspromo/RedirectAndOpenStoreClickTarget.h"

#include "kit/halvix/crosspromo/CrossPromoHttp.h"
#include "kit/halvix/crosspromo/CrossPromoUrlOpener.h"
#include "platform/net/HttpUrl.h"

namespace Halvix::CrossPromo {

void RedirectAndOpenStoreClickTarget::ExecuteClick(AdUnit, const DisplayedAdInfo& adInfo,
                                                   std::function<void(bool)> done) {
  if (!adInfo.alternativeClickUrl.empty() || adInfo.clickTrackingUrl.empty()) {
    done(false);
    return;
  }
  // Copied because adInfo is only a reference, while the callback runs when the request has
  // finished.
  const std::string url = adInfo.clickTrackingUrl;
  CrossPromoHttp::Send(CrossPromoHttp::Get(url, false), [url, done](const gm::HttpResponse& r) {
    if (r.error != gm::HttpError::None) {
      done(false);
      return;
    }
    // Stays the tracking URL for a status other than 302 and for a 302 without a Location header.
    std::string target = url;
    if (r.status == 302) {
      // A relative Location is relative to the tracking URL; an unusable one leaves the click to the next
      // target.
      if (auto location = r.Header("Location")) {
        auto resolved = gm::HttpUrl::Resolve(url, *location);
        if (!resolved) {
          done(false);
          return;
        }
        target = *resolved;
      }
    }
    CrossPromoUrlOpener::Open(CrossPromoUrlOpener::StoreTarget(target));
    done(true);
  });
}

}  // namespace Halvix::CrossPromo
