#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/halvix/privacy/IAdvertisingIdService.h"
#include "kit/halvix/privacy/IConsentService.h"

namespace Halvix::CrossPromo {

// What the Quoll source and event sender take from the rest of the kit: the consent and advertising-id
// services, this game's store identifier and the device's locale. FromCore reads them from the started kit;
// tests build their own.
struct QuollEnvironment {
  std::shared_ptr<Privacy::IConsentService> consent;
  std::shared_ptr<AdvertisingId::IAdvertisingIdService> advertisingId;
  std::string appId;
  std::string region;    // two letters, upper case
  std::string language;  // two letters, lower case

  static QuollEnvironment FromCore();

  // The device's identifier (the all-zero one when there is no service, the platform has none or it
  // failed), or nothing when the request itself failed (logged). Completes on the main thread.
  void FetchIdentifier(std::function<void(std::optional<std::string>)> done) const;
};

}  // namespace Halvix::CrossPromo
