#include "kit/plinth/CrossPromotionLink.h"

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
  return Held() ? Held()(unit) : nullptr;
}

void CrossPromotionLink::SetSource(Source source) {
  Held() = std::move(source);
}

}  // namespace Tarnwick
