/*
 * Reports an impression by requesting its tracking URL, retrying from within the answer callback
 * until a request succeeds or the attempts run out.
 */
#include "kit/halvix/crosspromo/DefaultImpressionTarget.h"

#include <memory>

#include "kit/halvix/core/Log.h"
#include "kit/halvix/crosspromo/CrossPromoHttp.h"

namespace Halvix::CrossPromo {

namespace {

// Failures run as attempts 1, 2 and 3, then done(false). At the default 5000 ms limit that can
// take about 15 seconds.
void Attempt(std::string url, int attempt, std::function<void(bool)> done) {
  CrossPromoHttp::Send(CrossPromoHttp::Get(url, true), [url, attempt, done](const gm::HttpResponse& r) {
    if (r.ok()) {
      done(true);
      return;
    }
    Log::WarningFormat("[cp] Can't execute impression request on attempt {0} of 3.", attempt);
    if (attempt >= DefaultImpressionTarget::MaxAttempts) {
      done(false);
      return;
    }
    Attempt(url, attempt + 1, done);
  });
}

}  // namespace

void DefaultImpressionTarget::ExecuteImpression(AdUnit, const DisplayedAdInfo& adInfo,
                                                std::function<void(bool)> done) {
  if (adInfo.impressionTrackingUrl.empty()) {
    done(false);
    return;
  }
  Attempt(adInfo.impressionTrackingUrl, 1, std::move(done));
}

}  // namespace Halvix::CrossPromo
