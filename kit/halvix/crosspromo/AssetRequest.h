#pragma once
#include <memory>
#include <string>
#include <vector>

#include "kit/halvix/crosspromo/AdData.h"

namespace Halvix::CrossPromo {

// One media download of the cross-promotion queues (one per distinct URL). Fields are guarded by the
// download manager's lock. The elements are weak: the queues own them.
struct AssetRequest {
  std::string remoteUrl;
  std::string localUrl;
  bool isContent = false;
  bool isBeingDownloaded = false;
  bool failed = false;
  std::vector<std::weak_ptr<AdData>> elements;
};

}  // namespace Halvix::CrossPromo
