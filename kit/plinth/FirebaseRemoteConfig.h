#pragma once
#include <memory>
#include <string>

#include "platform/core/Event.h"

namespace Halvix::Firebase {
class IFirebaseRemoteConfigService;
}

namespace Tarnwick {

// The game's hold on the remote-configuration service: taken from the kit core's registry once the core is
// initialised (or at first use when it already is), dropped when the core stops; every successful fetch is
// re-published as FirebaseRemoteConfigFetchedSuccessfulEvent (main thread).
class FirebaseRemoteConfig {
 public:
  static gm::Event<> FirebaseRemoteConfigFetchedSuccessfulEvent;

  static std::shared_ptr<Halvix::Firebase::IFirebaseRemoteConfigService> Service();
  // Something was fetched (false without a service).
  static bool FirebaseConfigReady();
  // The remote value, or "" when absent, only white space, or there is no initialised service.
  static std::string GetValueForKey(const std::string& key);
  // Follows the kit core from now on (called by every entry above; the app calls it at load).
  static void Attach();
};

}  // namespace Tarnwick
