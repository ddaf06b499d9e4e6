#pragma once
#include <string>
#include <vector>

#include "kit/halvix/core/ConfigNode.h"
#include "kit/halvix/core/ServicesConfig.h"

namespace Halvix {

// How the kit starts (key "servicesFacade").
class ServicesFacadeConfigNode : public ConfigNode {
 public:
  static constexpr const char* NodeKey = "servicesFacade";

  // Start the kit when the application loads (Core::InitializeOnLoad).
  bool initializeCoreAutomatically = false;
  // Class implementing IRemoteConfigHandler; empty for none.
  std::string remoteConfigHandlerTypeName;
  bool waitForRemoteConfig = false;
  ServicesConfig servicesConfig;
  // Services whose failed start does not fail the kit's start (full class names).
  std::vector<std::string> ignoredInitializationFailureTypes;

  std::string Key() const override { return NodeKey; }
};

}  // namespace Halvix
