#pragma once
#include "kit/halvix/core/ILoggerOutput.h"

namespace Halvix::FilteredLogger {

// Writes information, warnings and errors as single lines to the process's standard output.
class ConsoleOutput : public ILoggerOutput {
 public:
  using ILoggerOutput::Log;
  void Log(std::string_view message, uint32_t priority, Severity severity,
           const gm::Object* context) override;
};

}  // namespace Halvix::FilteredLogger
