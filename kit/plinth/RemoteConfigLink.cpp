#include "kit/plinth/RemoteConfigLink.h"

#include "platform/core/StaticRegistry.h"

namespace Tarnwick {

namespace {
std::shared_ptr<RemoteConfigLink>& Held() {
  static std::shared_ptr<RemoteConfigLink> link;
  return link;
}
const bool registered = gm::StaticRegistry::Register([] { Held().reset(); });
}  // namespace

std::shared_ptr<RemoteConfigLink> RemoteConfigLink::Get() {
  (void)registered;
  return Held();
}

void RemoteConfigLink::Set(std::shared_ptr<RemoteConfigLink> link) {
  Held() = std::move(link);
}

}  // namespace Tarnwick
