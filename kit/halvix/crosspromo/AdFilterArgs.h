#pragma once
#include <string>

namespace Halvix::CrossPromo {

// What the ad filter sees of a queue element.
struct AdFilterArgs {
  std::string bundleId;
  std::string numericId;
  std::string advertisingIdentifier;
  std::string idfv;
  std::string name;
};

}  // namespace Halvix::CrossPromo
