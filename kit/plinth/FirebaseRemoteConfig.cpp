/*
 * Tracks the remote-configuration service across starts and stops of the kit core and relays its
 * fetch event to the game. Attach hooks the core's events once; Take then subscribes to the
 * service and Drop undoes that. The entry points reach the service through Service, which calls
 * Attach first, so they work in any order.
 */
#include "kit/plinth/FirebaseRemoteConfig.h"

#include "kit/halvix/core/Core.h"
#include "kit/halvix/core/IService.h"
#include "kit/plinth/IFirebaseRemoteConfigService.h"
#include "platform/core/StaticRegistry.h"

namespace Tarnwick {

using Halvix::Core;
using Halvix::Firebase::IFirebaseRemoteConfigService;

gm::Event<> FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent;

namespace {
struct State {
  bool attached = false;
  // Weak, so this hold does not keep the service alive; lock gives null once it is gone.
  std::weak_ptr<IFirebaseRemoteConfigService> service;
  uint64_t succeeded = 0;
};
State state;

void Drop() {
  if (auto s = state.service.lock()) s->RemoteConfigLoadingSucceeded.Unsubscribe(state.succeeded);
  state.service.reset();
  state.succeeded = 0;
}

void Take() {
  auto service = Core::GetService<IFirebaseRemoteConfigService>();
  if (!service || service == state.service.lock()) return;
  // Must come before the new service is stored, because Drop unsubscribes from the service in
  // state, with the id that service gave out.
  Drop();
  state.service = service;
  state.succeeded =
      service->RemoteConfigLoadingSucceeded.Subscribe([](const IFirebaseRemoteConfigService::Values&) {
        FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Raise();
      });
}

void OnCoreInitialized() {
  Take();
}
void OnCoreDeinitialized() {
  Drop();
}

const bool registered = gm::StaticRegistry::Register([] {
  state = State{};
  FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Clear();
});
}  // namespace

void FirebaseRemoteConfig::Attach() {
  (void)registered;
  if (!state.attached) {
    state.attached = true;
    Core::InitializationSucceeded.Add(&OnCoreInitialized);
    Core::Deinitialized.Add(&OnCoreDeinitialized);
  }
  // When the core is already running, its initialisation event has passed, so the service is taken
  // directly.
  if (Core::IsInitialized() && !state.service.lock()) Take();
}

std::shared_ptr<IFirebaseRemoteConfigService> FirebaseRemoteConfig::Service() {
  Attach();
  return state.service.lock();
}

bool FirebaseRemoteConfig::FirebaseConfigReady() {
  auto s = Service();
  return s && s->IsRemoteConfigLoaded();
}

std::string FirebaseRemoteConfig::GetValueForKey(const std::string& key) {
  auto s = Service();
  // The remote-configuration interface has no IsInitialized, so the same object is asked through
  // its IService side; a null service gives a null cast.
  auto asService = std::dynamic_pointer_cast<Halvix::IService>(s);
  if (!s || !asService || !asService->IsInitialized()) return {};
  const auto& values = s->RemoteConfig();
  auto it = values.find(key);
  if (it == values.end()) return {};
  if (it->second.find_first_not_of(" \t\r\n\f\v") == std::string::npos) return {};
  return it->second;
}

}  // namespace Tarnwick
