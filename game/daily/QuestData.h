#pragma once
#include <string>

#include "game/daily/Difficulty.h"
#include "game/daily/RewardData.h"

namespace Gearmend {

// One difficulty of a quest: its target range (inclusive, times objectiveMultiplier), reward and the factor
// its tracker's thresholds are scaled by.
struct QuestData {
  std::string name;
  Difficulty difficulty = Difficulty::easy;
  RewardData reward;
  int minObjective = 1, maxObjective = 1;
  int objectiveMultiplier = 1;
  float tresholdsMultiplier = 1;
};

}  // namespace Gearmend
