#include "kit/halvix/core/ConsoleOutput.h"

#include <cstdio>
#include <mutex>

namespace Halvix::FilteredLogger {

void ConsoleOutput::Log(std::string_view message, uint32_t, Severity severity, const gm::Object*) {
  if (severity != Severity::Info && severity != Severity::Warning && severity != Severity::Error) return;
  // One lock so lines from several threads never interleave.
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  std::fwrite(message.data(), 1, message.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace Halvix::FilteredLogger
