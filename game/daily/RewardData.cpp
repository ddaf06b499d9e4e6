/*
 * Pays coins into the persisted balance and adds them to an in-memory total, which the registered
 * hook sets back to zero.
 */
#include "game/daily/RewardData.h"

#include "game/core/Manager.h"
#include "platform/core/StaticRegistry.h"

namespace Gearmend {

namespace {
int paid = 0;
const bool registered = gm::StaticRegistry::Register([] { paid = 0; });
}  // namespace

int RewardData::PaidThisRun() {
  return paid;
}

void RewardData::Claim() const {
  Manager::Coins().SetValue(Manager::Coins().Value() + coinsAmount);
  paid += coinsAmount;
}

}  // namespace Gearmend
