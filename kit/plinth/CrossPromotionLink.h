#pragma once
#include <functional>
#include <memory>

#include "kit/plinth/IAd.h"

namespace Tarnwick {

// Where the mechanisms get cross-promotion ads: the kit's cross-promotion service (tests may set another
// source). Without the service, or before its queues are filled, a turn that would take one answers nothing
// and the provider (or the failure path) serves.
class CrossPromotionLink {
 public:
  enum class AdUnit { EmbeddedSquare = 0, Banner = 1, Interstitial = 2, Rewarded = 3 };
  using Source = std::function<std::shared_ptr<IAd>(AdUnit)>;
  static std::shared_ptr<IAd> GetAd(AdUnit unit);
  static void SetSource(Source source);
};

}  // namespace Tarnwick
