#pragma once
#include <cstdint>
#include <functional>

#include "kit/halvix/crosspromo/AdUnit.h"
#include "kit/halvix/crosspromo/DisplayedAdInfo.h"

namespace Halvix::CrossPromo {

// Handles an ad's impression; done(true) when this target took it. A target that throws counts as failed and
// the next one is asked.
class IImpressionTarget {
 public:
  virtual ~IImpressionTarget() = default;
  virtual int32_t Priority() const = 0;
  virtual void Initialize() {}
  virtual void Deinitialize() {}
  virtual void ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& adInfo,
                                 std::function<void(bool)> done) = 0;
};

}  // namespace Halvix::CrossPromo
