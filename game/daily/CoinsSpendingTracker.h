#pragma once
#include "game/daily/CoinsChangeTracker.h"

namespace Gearmend {

// Coins spent count their amount, from the coins at the start of tracking on.
class CoinsSpendingTracker : public CoinsChangeTracker {
 public:
  CoinsSpendingTracker() : CoinsChangeTracker(false) {}
};

}  // namespace Gearmend
