#pragma once
#include <cstdint>
#include <string>

namespace Halvix::CrossPromo {

// What every ad unit's configuration has.
struct AdUnitConfiguration {
  std::string defaultPlacementIdentifier = "default";
  int32_t adsDownloadedInAdvance = 1;
};

}  // namespace Halvix::CrossPromo
