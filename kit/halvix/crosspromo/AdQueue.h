#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kit/halvix/crosspromo/AdData.h"

namespace Halvix::CrossPromo {

// The promoted games of one placement of one unit, in waterfall order, with the rotation cursor. The lock
// guards every field.
struct AdQueue {
  std::string placementId;
  std::vector<std::shared_ptr<AdData>> queue;
  int32_t currentAdIndex = 0;
  std::vector<int32_t> notReadyElements;
  bool isAnyAdReady = false;
  mutable std::mutex queueLock;
};

}  // namespace Halvix::CrossPromo
