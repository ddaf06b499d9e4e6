#pragma once
#include "kit/halvix/core/ILoggerOutput.h"

namespace Halvix::FilteredLogger {

// Writes to the engine's log console: errors as error lines, warnings as warning lines, information as
// information lines; any other severity value writes nothing. The console keeps no object per line, so
// the context is not shown; with or without it the message is written once.
class EngineConsoleOutput : public ILoggerOutput {
 public:
  using ILoggerOutput::Log;
  void Log(std::string_view message, uint32_t priority, Severity severity,
           const gm::Object* context) override;
};

}  // namespace Halvix::FilteredLogger
