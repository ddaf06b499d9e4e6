/*
 * Handles a click by the two URLs the ad may carry. With neither it declines, so the next target
 * is asked; with one it opens that; with both it requests the tracker in the background and opens
 * the alternative.
 */
#include "kit/halvix/crosspromo/DefaultClickTarget.h"

#include "kit/halvix/core/Log.h"
#include "kit/halvix/crosspromo/CrossPromoHttp.h"
#include "kit/halvix/crosspromo/CrossPromoUrlOpener.h"

namespace Halvix::CrossPromo {

void DefaultClickTarget::ExecuteClick(AdUnit, const DisplayedAdInfo& adInfo, std::function<void(bool)> done) {
  if (adInfo.alternativeClickUrl.empty()) {
    if (adInfo.clickTrackingUrl.empty()) {
      done(false);
      return;
    }
    CrossPromoUrlOpener::Open(adInfo.clickTrackingUrl);
    done(true);
    return;
  }
  if (adInfo.clickTrackingUrl.empty()) {
    CrossPromoUrlOpener::Open(adInfo.alternativeClickUrl);
    done(true);
    return;
  }
  // A failed ping still answers true, so no later target handles the same click again.
  CrossPromoHttp::Send(CrossPromoHttp::Get(adInfo.clickTrackingUrl, true), [done](const gm::HttpResponse& r) {
    if (!r.ok()) Log::WarningFormat("[cp] Click tracking request failed: {0}", CrossPromoHttp::Describe(r));
    done(true);
  });
  CrossPromoUrlOpener::Open(adInfo.alternativeClickUrl);
}

}  // namespace Halvix::CrossPromo
