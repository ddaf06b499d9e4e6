#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "kit/halvix/core/SmartProperty.h"
#include "platform/core/Event.h"

namespace Halvix::Data {

// The maker's data module, an outside component this game does not ship; only the calls the consent
// storage makes are fixed. Values live in containers by key.
class IDataService {
 public:
  virtual ~IDataService() = default;
  gm::Event<const std::string&> ContainerInitializationSucceeded;
  virtual std::string DefaultLocalContainerKey() const = 0;
  virtual bool IsContainerInitialized(const std::string& containerKey) const = 0;
  // A live value of the container: assigning it changes the container.
  virtual std::shared_ptr<SmartProperty<int32_t>> GetProperty(const std::string& key, int32_t defaultValue,
                                                              const std::string& containerKey) = 0;
  virtual void Save(const std::string& containerKey,
                    std::function<void(const std::string& containerKey, bool success)> callback) = 0;
};

}  // namespace Halvix::Data
