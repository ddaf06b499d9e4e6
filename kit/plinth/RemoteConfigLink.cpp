/*
 * Gives the facade one link to remote configuration, whatever stands behind it. Get prefers a link
 * placed by Set; otherwise it wraps the service found in Core in an adapter that forwards the
 * calls and raises the service's three events again as its own. The adapter is cached and shared
 * between callers, and the registry callback drops both links.
 */
#include "kit/plinth/RemoteConfigLink.h"

#include "kit/halvix/core/Core.h"
#include "kit/plinth/IFirebaseRemoteConfigService.h"
#include "platform/core/StaticRegistry.h"

namespace Tarnwick {

namespace {
using Halvix::Firebase::IFirebaseRemoteConfigService;

// The kit's remote-configuration service seen through the facade's link.
class ServiceRemote : public RemoteConfigLink {
 public:
  // The handlers capture this, so the adapter has to stay at one address and take them back before
  // it goes away.
  explicit ServiceRemote(std::shared_ptr<IFirebaseRemoteConfigService> service)
      : service_(std::move(service)) {
    ready_ = service_->FirebaseRemoteConfigInitializedSuccessful.Subscribe(
        [this] { FirebaseRemoteConfigInitializedSuccessful.Raise(); });
    ok_ = service_->RemoteConfigLoadingSucceeded.Subscribe(
        [this](const Values& v) { RemoteConfigLoadingSucceeded.Raise(v); });
    failed_ = service_->RemoteConfigLoadingFailed.Subscribe([this] { RemoteConfigLoadingFailed.Raise(); });
  }
  // The service is still alive here, because members are destroyed only after this body has run.
  ~ServiceRemote() override {
    service_->FirebaseRemoteConfigInitializedSuccessful.Unsubscribe(ready_);
    service_->RemoteConfigLoadingSucceeded.Unsubscribe(ok_);
    service_->RemoteConfigLoadingFailed.Unsubscribe(failed_);
  }
  bool IsRemoteConfigInitialized() const override { return service_->IsRemoteConfigInitialized(); }
  bool IsRemoteConfigLoaded() const override { return service_->IsRemoteConfigLoaded(); }
  const Values& RemoteConfig() const override { return service_->RemoteConfig(); }
  void FetchRemoteConfig() override { service_->FetchRemoteConfig(); }
  const IFirebaseRemoteConfigService* service() const { return service_.get(); }

 private:
  std::shared_ptr<IFirebaseRemoteConfigService> service_;
  uint64_t ready_ = 0, ok_ = 0, failed_ = 0;
};

std::shared_ptr<RemoteConfigLink>& Held() {
  static std::shared_ptr<RemoteConfigLink> link;
  return link;
}
std::shared_ptr<ServiceRemote>& FromService() {
  static std::shared_ptr<ServiceRemote> link;
  return link;
}
const bool registered = gm::StaticRegistry::Register([] {
  Held().reset();
  FromService().reset();
});
}  // namespace

std::shared_ptr<RemoteConfigLink> RemoteConfigLink::Get() {
  (void)registered;
  // A link from Set wins even when the service exists; Set with null goes back to the service.
  if (Held()) return Held();
  auto service = Halvix::Core::GetService<IFirebaseRemoteConfigService>();
  if (!service) return nullptr;
  // The same service yields the same adapter, so subscriptions on its events stay in force. A
  // different service gets a new adapter without subscribers. The cached adapter owns its service,
  // so the old address cannot be reused by a new one while the two are compared.
  if (!FromService() || FromService()->service() != service.get())
    FromService() = std::make_shared<ServiceRemote>(service);
  return FromService();
}

void RemoteConfigLink::Set(std::shared_ptr<RemoteConfigLink> link) {
  Held() = std::move(link);
}

}  // namespace Tarnwick
