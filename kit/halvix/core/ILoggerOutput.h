#pragma once
#include <cstdint>
#include <string_view>

#include "kit/halvix/core/Severity.h"

namespace gm {
class Object;
}

namespace Halvix::FilteredLogger {

// Where accepted messages go. Outputs are created from their registered class name with a default
// constructor, and must accept calls from any thread.
class ILoggerOutput {
 public:
  virtual ~ILoggerOutput() = default;
  virtual void Log(std::string_view message, uint32_t priority, Severity severity,
                   const gm::Object* context) = 0;
  virtual void Log(std::string_view message, uint32_t priority, Severity severity) {
    Log(message, priority, severity, nullptr);
  }
};

}  // namespace Halvix::FilteredLogger
