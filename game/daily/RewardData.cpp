#include "game/daily/RewardData.h"

#include "game/core/Manager.h"

namespace Gearmend {

void RewardData::Claim() const {
  Manager::Coins().SetValue(Manager::Coins().Value() + coinsAmount);
}

}  // namespace Gearmend
