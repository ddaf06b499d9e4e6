#include "kit/halvix/core/CoreTypes.h"

#include <mutex>

#include "kit/halvix/core/ConsoleOutput.h"
#include "kit/halvix/core/EngineConsoleOutput.h"
#include "kit/halvix/core/ILoggerOutput.h"
#include "kit/halvix/core/TypeBuilder.h"

namespace Halvix {

void CoreTypes::Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace FilteredLogger;
    TypeBuilder<EngineConsoleOutput>("Halvix.FilteredLogger.EngineConsoleOutput").Implements<ILoggerOutput>();
    TypeBuilder<ConsoleOutput>("Halvix.FilteredLogger.ConsoleOutput").Implements<ILoggerOutput>();
  });
}

}  // namespace Halvix
