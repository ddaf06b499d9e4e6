#pragma once
#include <optional>
#include <string>
#include <vector>

#include "kit/halvix/core/CategoryConfig.h"
#include "kit/halvix/core/Severity.h"

namespace Halvix::FilteredLogger {

// The configuration of one output. The logger copies what it needs when the configuration is added, so a
// later change reaches it only through RemoveConfig and AddConfig (as the loaders do on updates).
class ILoggerOutputConfig {
 public:
  virtual ~ILoggerOutputConfig() = default;
  // The rules; absent means the output filters by severity only.
  virtual std::optional<std::vector<CategoryConfig>> Categories() const = 0;
  virtual Severity TypeFilter() const = 0;
  // Full name of the output class (as registered with the TypeRegistry).
  virtual std::string OutputProviderType() const = 0;
  // An active configuration with this set replaces the built-in output.
  virtual bool DisableBuiltInOutput() const = 0;
};

}  // namespace Halvix::FilteredLogger
