#pragma once
#include <optional>
#include <string>
#include <vector>

#include "kit/halvix/core/ILoggerOutputConfig.h"

namespace Halvix::FilteredLogger {

// The configuration behind the built-in output: everything to the engine console, no category rules.
class DefaultOutputConfig : public ILoggerOutputConfig {
 public:
  static constexpr const char* EngineConsoleOutputType = "Halvix.FilteredLogger.EngineConsoleOutput";

  std::string outputProviderType = EngineConsoleOutputType;
  Severity typeFilter = DefaultSeverityFilter;

  std::optional<std::vector<CategoryConfig>> Categories() const override { return std::nullopt; }
  Severity TypeFilter() const override { return typeFilter; }
  std::string OutputProviderType() const override { return outputProviderType; }
  bool DisableBuiltInOutput() const override { return false; }
};

}  // namespace Halvix::FilteredLogger
