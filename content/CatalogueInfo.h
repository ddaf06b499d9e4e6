#pragma once
#include <vector>

#include "content/CarSpec.h"

namespace gm::content {

// What the content needs to know of the game's catalogue: the cars (by name and shape), the number of rim
// models and the number of levels that have a garage.
struct CatalogueInfo {
  std::vector<CarSpec> cars;
  int wheelCount = 0;
  int levelCount = 0;
};

}  // namespace gm::content
