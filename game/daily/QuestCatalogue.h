#pragma once

namespace gm {
class Transform;
}

namespace Gearmend {

class DailyQuests;

// The game's catalogue of daily quests: one Quest with its tracker per child of the daily quests object,
// three difficulties each. The first day's quest is selling a car.
class QuestCatalogue {
 public:
  static void Build(DailyQuests& quests);
};

}  // namespace Gearmend
