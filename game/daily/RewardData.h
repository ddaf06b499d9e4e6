#pragma once

namespace Gearmend {

// Coins a quest (or the all-quests bonus) pays.
class RewardData {
 public:
  int coinsAmount = 100;

  // Adds the coins to the persisted Coins (inside the caller's transaction, if any).
  void Claim() const;
};

}  // namespace Gearmend
