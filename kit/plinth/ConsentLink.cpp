/*
 * Gives callers one consent interface, whether the link was put in place by Set or wraps the
 * registered consent service. Get prefers the link that was set and otherwise builds a wrapper on
 * demand and keeps it. Both links live in function-local statics, which the registry callback
 * empties.
 */
#include "kit/plinth/ConsentLink.h"

#include "kit/halvix/core/Core.h"
#include "kit/halvix/privacy/IConsentService.h"
#include "platform/core/StaticRegistry.h"

namespace Tarnwick {

namespace {
using Halvix::Privacy::ConsentStatus;
using Halvix::Privacy::ConsentType;
using Halvix::Privacy::IConsentService;

// The kit's consent service seen through the facade's link; its changes are passed on as they come (on the
// main thread).
class ServiceConsent : public ConsentLink {
 public:
  explicit ServiceConsent(std::shared_ptr<IConsentService> service) : service_(std::move(service)) {
    subscription_ = service_->ConsentStatusChanged.Subscribe([this](ConsentType type, ConsentStatus status) {
      ConsentStatusChanged.Raise(static_cast<int>(type), static_cast<int>(status));
    });
  }
  // The handler captures this, so it has to go before the object does; service_ still keeps the
  // service alive here.
  ~ServiceConsent() override { service_->ConsentStatusChanged.Unsubscribe(subscription_); }
  int GetConsentStatus(int type) const override {
    return static_cast<int>(service_->GetConsentStatus(static_cast<ConsentType>(type)));
  }
  void AskForConsent(int mask, std::function<void(bool)> done) override {
    // The mask is cast as a whole, so 3 asks for PrivacyPolicy (1) and Analytics (2) together.
    auto task = service_->AskForConsentAsync(static_cast<ConsentType>(mask));
    task.Then([done](const auto& t) {
      // Completion is tested first, so Result is not read from a task that did not complete; done
      // then gets false.
      if (done) done(t.IsCompleted() && t.Result().IsSuccess());
    });
  }
  const IConsentService* service() const { return service_.get(); }

 private:
  std::shared_ptr<IConsentService> service_;
  uint64_t subscription_ = 0;
};

std::shared_ptr<ConsentLink>& Held() {
  static std::shared_ptr<ConsentLink> link;
  return link;
}
std::shared_ptr<ServiceConsent>& FromService() {
  static std::shared_ptr<ServiceConsent> link;
  return link;
}
const bool registered = gm::StaticRegistry::Register([] {
  Held().reset();
  FromService().reset();
});
}  // namespace

std::shared_ptr<ConsentLink> ConsentLink::Get() {
  (void)registered;
  if (Held()) return Held();
  auto service = Halvix::Core::GetService<IConsentService>();
  if (!service) return nullptr;
  // The wrapper is reused while the service is the same object, which keeps the handlers
  // subscribed to its event.
  if (!FromService() || FromService()->service() != service.get())
    FromService() = std::make_shared<ServiceConsent>(service);
  return FromService();
}

void ConsentLink::Set(std::shared_ptr<ConsentLink> link) {
  Held() = std::move(link);
}

}  // namespace Tarnwick
