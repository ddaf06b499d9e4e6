/*
 * Hands out cross-promotion ads from a source set by SetSource or, when none is set, from the
 * kit's service. A source that is set has the final word: if it returns null, the service is not
 * tried.
 */
#include "kit/plinth/CrossPromotionLink.h"

#include "kit/halvix/core/Core.h"
#include "kit/halvix/crosspromo/CrossPromoService.h"
#include "kit/plinth/CrossPromoAd.h"
#include "platform/core/StaticRegistry.h"

namespace Tarnwick {

namespace {
CrossPromotionLink::Source& Held() {
  static CrossPromotionLink::Source source;
  return source;
}
const bool registered = gm::StaticRegistry::Register([] { Held() = nullptr; });
}  // namespace

std::shared_ptr<IAd> CrossPromotionLink::GetAd(AdUnit unit) {
  (void)registered;
  if (Held()) return Held()(unit);
  // The kit's cross-promotion service, once it runs.
  auto service = Halvix::Core::GetService<Halvix::CrossPromo::CrossPromoService>();
  if (!service || !service->IsInitialized()) return nullptr;
  // The unit is cast by number, so both AdUnit enums must keep the same values.
  auto ad = service->GetAd(static_cast<Halvix::CrossPromo::AdUnit>(unit));
  return ad ? std::make_shared<CrossPromoAd>(std::move(ad)) : nullptr;
}

void CrossPromotionLink::SetSource(Source source) {
  Held() = std::move(source);
}

}  // namespace Tarnwick
