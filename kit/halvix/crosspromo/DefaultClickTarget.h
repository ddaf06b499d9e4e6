#pragma once
#include "kit/halvix/crosspromo/IClickTarget.h"

namespace Halvix::CrossPromo {

// Opens the alternative click URL (pinging the tracking URL meanwhile), or else the tracking URL itself.
class DefaultClickTarget : public IClickTarget {
 public:
  int32_t Priority() const override { return -1000; }
  void ExecuteClick(AdUnit adUnit, const DisplayedAdInfo& adInfo, std::function<void(bool)> done) override;
};

}  // namespace Halvix::CrossPromo
