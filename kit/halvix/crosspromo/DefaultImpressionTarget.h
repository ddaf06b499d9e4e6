#pragma once
#include "kit/halvix/crosspromo/IImpressionTarget.h"

namespace Halvix::CrossPromo {

// Calls the ad's impression tracking URL (GET, up to 3 attempts without a wait); declines ads without one.
class DefaultImpressionTarget : public IImpressionTarget {
 public:
  static constexpr int MaxAttempts = 3;
  int32_t Priority() const override { return 0; }
  void ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& adInfo,
                         std::function<void(bool)> done) override;
};

}  // namespace Halvix::CrossPromo
