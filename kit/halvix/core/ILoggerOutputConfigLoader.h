#pragma once
#include <memory>

#include "kit/halvix/core/ILoggerOutputConfig.h"
#include "platform/core/Event.h"

namespace Halvix::FilteredLogger {

// A source of output configurations. Concrete classes registered with the TypeRegistry as implementing this
// interface are found and created by the logger when it is built.
class ILoggerOutputConfigLoader {
 public:
  using ConfigPtr = std::shared_ptr<ILoggerOutputConfig>;
  virtual ~ILoggerOutputConfigLoader() = default;

  // (newConfig, oldConfig), either may be null.
  gm::Event<ConfigPtr, ConfigPtr> LoggerOutputConfigChangedFrom;

  virtual bool AutogenerateCategories() const = 0;
  // The configuration to add, or null.
  virtual ConfigPtr Load() = 0;
};

}  // namespace Halvix::FilteredLogger
