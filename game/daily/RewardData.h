#pragma once

namespace Gearmend {

// Coins a quest (or the all-quests bonus) pays.
class RewardData {
 public:
  int coinsAmount = 100;

  // Adds the coins to the persisted Coins (inside the caller's transaction, if any).
  void Claim() const;
  // Coins every claim of this run paid (the report's daily "coins_paid").
  static int PaidThisRun();
};

}  // namespace Gearmend
