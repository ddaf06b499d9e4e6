#pragma once
#include <string>
#include <vector>

#include "kit/halvix/core/CategoryConfig.h"

namespace Halvix::FilteredLogger {

// A named set of category rules; the flags only guide editing tools.
struct CategoryGroup {
  std::string name;
  std::vector<CategoryConfig> categories;
  bool disableNameChanges = false;
  bool disableCategoriesChanges = false;
};

}  // namespace Halvix::FilteredLogger
