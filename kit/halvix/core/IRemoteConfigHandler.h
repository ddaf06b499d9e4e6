#pragma once
#include <memory>

namespace Halvix {

class PropertyTree;

// Applies remote configuration to the kit's configuration. Core creates the class named by
// "servicesFacade/remoteConfigHandlerTypeName" at the kit's start and hands it the loaded tree.
class IRemoteConfigHandler {
 public:
  virtual ~IRemoteConfigHandler() = default;
  virtual void Attach(const std::shared_ptr<PropertyTree>& config) = 0;
};

}  // namespace Halvix
