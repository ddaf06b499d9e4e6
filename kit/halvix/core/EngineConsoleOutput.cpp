/*
 * Picks one console call from the severity in a single switch; priority and context are left
 * unnamed because they have no influence on the line written.
 */
#include "kit/halvix/core/EngineConsoleOutput.h"

#include "platform/core/Console.h"

namespace Halvix::FilteredLogger {

void EngineConsoleOutput::Log(std::string_view message, uint32_t, Severity severity, const gm::Object*) {
  switch (severity) {
    case Severity::Error:
      gm::Console::Error(message);
      break;
    case Severity::Warning:
      gm::Console::Warning(message);
      break;
    case Severity::Info:
      gm::Console::Info(message);
      break;
    default:
      break;
  }
}

}  // namespace Halvix::FilteredLogger
