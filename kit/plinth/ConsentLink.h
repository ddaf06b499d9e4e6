#pragma once
#include <functional>
#include <memory>

#include "platform/core/Event.h"

namespace Tarnwick {

// The facade's hold on the kit's consent service: statuses by type, their changes, and asking the player.
// Types and statuses carry the consent service's values.
class ConsentLink {
 public:
  static constexpr int PrivacyPolicy = 1, Analytics = 2, Profiling = 4, AdvertisingIdentifier = 8;
  static constexpr int Unknown = 0, Granted = 1, Denied = 2;

  virtual ~ConsentLink() = default;
  virtual int GetConsentStatus(int type) const = 0;
  // Asks the player for the consents of mask; done runs once they answered (or the ask failed).
  virtual void AskForConsent(int mask, std::function<void(bool ok)> done) = 0;
  // Raised with (type, status) for each change, on the main thread.
  gm::Event<int, int> ConsentStatusChanged;

  // The kit's consent service, or null when there is none.
  static std::shared_ptr<ConsentLink> Get();
  // Tests and the app put a service in place; null falls back to the kit's registry.
  static void Set(std::shared_ptr<ConsentLink> link);
};

}  // namespace Tarnwick
