#include "kit/plinth/ConsentLink.h"

#include "platform/core/StaticRegistry.h"

namespace Tarnwick {

namespace {
std::shared_ptr<ConsentLink>& Held() {
  static std::shared_ptr<ConsentLink> link;
  return link;
}
const bool registered = gm::StaticRegistry::Register([] { Held().reset(); });
}  // namespace

std::shared_ptr<ConsentLink> ConsentLink::Get() {
  (void)registered;
  return Held();
}

void ConsentLink::Set(std::shared_ptr<ConsentLink> link) {
  Held() = std::move(link);
}

}  // namespace Tarnwick
