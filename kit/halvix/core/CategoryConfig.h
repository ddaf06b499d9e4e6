#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "kit/halvix/core/Severity.h"

namespace Halvix::FilteredLogger {

// One filtering rule: messages from a category (a dotted namespace, type or method name such as
// "Halvix.CrossPromo.CrossPromoService.Initialize") pass only with a severity in logTypeFilter and a
// priority of at least minimumPriority.
struct CategoryConfig {
  std::string category;
  Severity logTypeFilter = DefaultSeverityFilter;
  uint32_t minimumPriority = 0;
  bool readOnlyCategory = false;  // for editing tools only

  static constexpr Severity EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError) {
    Severity s = Severity::None;
    if (logInfo) s = s | Severity::Info;
    if (logWarning) s = s | Severity::Warning;
    if (logError) s = s | Severity::Error;
    return s;
  }
  static constexpr Severity EvaluateSeverityFilter(const std::array<bool, 3>& flags) {
    return EvaluateSeverityFilter(flags[0], flags[1], flags[2]);
  }
};

}  // namespace Halvix::FilteredLogger
