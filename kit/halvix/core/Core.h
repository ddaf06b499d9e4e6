#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/halvix/core/IRemoteConfigHandler.h"
#include "kit/halvix/core/IService.h"
#include "kit/halvix/core/PropertyTree.h"
#include "platform/core/Event.h"

namespace Halvix {

// The kit's registry and lifecycle. Initialize loads the configuration ("Core/config.json" from the
// persistent folder when allowed and present, else the packaged one, plus a stored patch), creates one
// instance of every registered service class, orders them by their dependencies and starts them one after
// another; InitializationSucceeded or InitializationFailed announces the end. Any failure (a corrupt
// configuration or patch, a missing or doubled required service, a dependency cycle, a service that fails)
// leaves the kit not initialised and not initialising, so a later Initialize can try again.
// Main thread only; every engine run starts with the kit not initialised.
class Core {
 public:
  static bool IsInitialized();
  static bool IsInitializing();
  static bool IsShuttingDown();
  static bool IsDeinitializing();

  // The loaded configuration (before the first start: the packaged one).
  static std::shared_ptr<PropertyTree> Config();
  // The loaded text matched the digest recorded for the packaged configuration.
  static bool IsHashValid();
  static std::shared_ptr<IRemoteConfigHandler> RemoteConfigHandler();

  static gm::Event<> WillInitialize;
  static gm::Event<> InitializationSucceeded;
  static gm::Event<> InitializationFailed;
  static gm::Event<> WillDeinitialize;
  static gm::Event<> Deinitialized;

  // The service that is or implements T, or null.
  template <class T>
  static std::shared_ptr<T> GetService() {
    for (const auto& s : Services())
      if (auto t = std::dynamic_pointer_cast<T>(s)) return t;
    return nullptr;
  }
  // In start order.
  static const std::vector<std::shared_ptr<IService>>& Services();

  static void Initialize(std::function<void(bool)> callback = {});
  static void Deinitialize(std::function<void()> callback = {});
  // Stops the kit if it runs, optionally forgets the service instances, and destroys the kit's scene objects.
  static void ShutDown(bool clearServiceInstances, std::function<void()> callback = {});
  // Starts the kit when "servicesFacade/initializeCoreAutomatically" is set. The app calls it once at load.
  static void InitializeOnLoad();

  // Whether a "Core/config.json" in the persistent folder may replace the packaged one (default true).
  static void SetReadConfigFromDevice(bool allowed);
};

}  // namespace Halvix
