#pragma once
#include <string>

#include "kit/halvix/core/DefaultOutputConfig.h"
#include "kit/halvix/core/Severity.h"

namespace Halvix::FilteredLogger {

// The logger's output for one kind of build.
struct BuildFilterSettings {
  std::string outputType = DefaultOutputConfig::EngineConsoleOutputType;
  Severity typeFilter = DefaultSeverityFilter;
  bool autogenerateCategories = true;
};

}  // namespace Halvix::FilteredLogger
