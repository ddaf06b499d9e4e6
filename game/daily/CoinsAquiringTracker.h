#pragma once
#include "game/daily/CoinsChangeTracker.h"

namespace Gearmend {

// Coins gained count their amount, from the coins at the start of tracking on.
class CoinsAquiringTracker : public CoinsChangeTracker {
 public:
  CoinsAquiringTracker() : CoinsChangeTracker(true) {}
};

}  // namespace Gearmend
