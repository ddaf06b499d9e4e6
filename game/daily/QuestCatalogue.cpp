/*
 * Builds the daily quests from literal entries. Build passes each entry to Add, which creates a
 * child object, attaches the tracker and the Quest, and fills in three QuestData, one per
 * difficulty. A setup callback adjusts tracker fields that an entry cannot express. Each key
 * doubles as object name and saveKey, so changing one cuts the quest off from its stored state.
 */
#include "game/daily/QuestCatalogue.h"

#include <array>
#include <functional>
#include <string>

#include "game/daily/CarBuyingTracker.h"
#include "game/daily/CarSellingTracker.h"
#include "game/daily/CoinsAquiringTracker.h"
#include "game/daily/CoinsSpendingTracker.h"
#include "game/daily/ColorBuyingTracker.h"
#include "game/daily/DailyQuests.h"
#include "game/daily/IgnorePhaseTracker.h"
#include "game/daily/MultiColorPaintingTracker.h"
#include "game/daily/OfferDisplayingTracker.h"
#include "game/daily/PhasePrecisionTracker.h"
#include "game/daily/PhaseTimeTracker.h"
#include "game/daily/PowerTracker.h"
#include "game/daily/PrecisionTracker.h"
#include "game/daily/Quest.h"
#include "game/daily/RepairTimeTracker.h"
#include "game/daily/RimAttachingTracker.h"
#include "game/daily/RimBuyingTracker.h"
#include "game/daily/UpgradeTracker.h"
#include "platform/core/SceneObject.h"

namespace Gearmend {

namespace {

struct Entry {
  const char* key;
  const char* title;
  const char* description;
  const char* icon;
  // The outer index is the Difficulty value, so the rows must follow the order of that enum.
  std::array<std::array<int, 3>, 3> ranges;  // per difficulty: min, max, reward
  float hardThresholds = 1;                  // the hard data's threshold multiplier
  const char* amountDescription = nullptr;   // in place of " for {0} times."
};

// Creates one quest with a tracker of type T; the returned pointer lets Build pick the first day's
// quest.
template <class T>
Quest* Add(DailyQuests& daily, const Entry& e, const std::function<void(T&)>& setup = {}) {
  gm::SceneObject* o = gm::SceneObject::Create(e.key, &daily.transform());
  // The object stays inactive while it is put together and is activated once the tracker, texts
  // and data are in place.
  o->SetActive(false);
  // Added before the Quest, because Quest::OnCreate looks for a tracker on the same object.
  T* tracker = o->AddComponent<T>();
  // An empty function means that the tracker keeps its own defaults.
  if (setup) setup(*tracker);
  Quest* q = o->AddComponent<Quest>();
  q->saveKey = e.key;
  q->objectiveToDisplay = e.title;
  q->description = e.description;
  q->icon = e.icon;
  if (e.amountDescription) q->objectiveAmountDescription = e.amountDescription;
  for (int d = 0; d < 3; ++d) {
    QuestData data;
    data.name = std::string(e.key) + "_" + ToString(static_cast<Difficulty>(d));
    data.difficulty = static_cast<Difficulty>(d);
    data.minObjective = e.ranges[d][0];
    data.maxObjective = e.ranges[d][1];
    data.reward.coinsAmount = e.ranges[d][2];
    // Only index 2 uses the entry's factor; the other two keep the tracker's thresholds unscaled.
    data.tresholdsMultiplier = d == 2 ? e.hardThresholds : 1;
    q->datas.push_back(data);
  }
  o->SetActive(true);
  return q;
}

}  // namespace

void QuestCatalogue::Build(DailyQuests& daily) {
  // Each row reads minimum, maximum, reward: the last one asks for 3 or 4 and pays 350 coins.
  const auto few = std::array<std::array<int, 3>, 3>{{{1, 1, 100}, {2, 2, 200}, {3, 4, 350}}};
  const auto once = std::array<std::array<int, 3>, 3>{{{1, 1, 150}, {1, 2, 250}, {2, 3, 400}}};
  // Here the objective is a sum of coins instead of a number of times, so the quests using it
  // replace the amount text: an objective of 900 gives "Earn coins: 900 coins."
  const auto coins =
      std::array<std::array<int, 3>, 3>{{{300, 500, 100}, {800, 1200, 200}, {2000, 3000, 400}}};
  Quest* sell =
      Add<CarSellingTracker>(daily, {"sell_cars", "Sell cars", "Restore and sell a car", "coin", few});
  Add<CarBuyingTracker>(daily, {"buy_cars", "Buy cars", "Buy a car in the shop", "buyer_1", few});
  Add<CoinsAquiringTracker>(daily,
                            {"earn_coins", "Earn coins", "Earn coins", "coin", coins, 1, ": {0} coins."});
  Add<CoinsSpendingTracker>(daily,
                            {"spend_coins", "Spend coins", "Spend coins", "coin", coins, 1, ": {0} coins."});
  Add<ColorBuyingTracker>(daily, {"buy_colors", "New colours", "Buy or try a new colour", "star", few});
  Add<IgnorePhaseTracker>(daily,
                          {"skip_paint", "Bare metal", "End painting under {0}% painted", "hand", once},
                          [](IgnorePhaseTracker& t) { t.phaseToIgnore = 1; });
  Add<MultiColorPaintingTracker>(daily,
                                 {"multi_color", "Two-tone", "Paint a car with {0} colours", "star", once});
  Add<OfferDisplayingTracker>(daily, {"see_offers", "Buyers", "Look at a buyer's offer", "buyer_0", few});
  // A factor above 1 makes a minimum precision harder to reach, while time limits below use one
  // under 1.
  Add<PhasePrecisionTracker>(
      daily, {"fine_polish", "Fine polish", "Polish a car to {0}% or better", "check", once, 1.1f});
  Add<PhaseTimeTracker>(
      daily, {"quick_polish", "Quick polish", "Polish a car well within {0} seconds", "hand", once, 0.8f},
      [](PhaseTimeTracker& t) {
        // Phase 0 makes the tracker start its count from the game's start event.
        t.phase = 0;
        // The hard factor of 0.8 brings this down to 96 seconds.
        t.timeTreshold = 120;
      });
  Add<PowerTracker>(daily, {"dyno_power", "Full power", "Reach {0}% power on the dyno", "dyno", once, 1.1f});
  Add<PrecisionTracker>(daily,
                        {"precise_sale", "On target", "Sell a car restored to about {0}%", "star", once},
                        [](PrecisionTracker& t) {
                          // The entry leaves the factor at 1, so the band of 0.7 to 0.9 is the
                          // same at each difficulty; the count and the reward change.
                          t.targetScore = 0.8f;
                          t.errorTreshold = 0.1f;
                        });
  // The 600 seconds become 480 at the hard difficulty.
  Add<RepairTimeTracker>(
      daily, {"quick_repair", "Express", "Restore a car well within {0} seconds", "hand", once, 0.8f},
      [](RepairTimeTracker& t) { t.timeTreshold = 600; });
  Add<RimAttachingTracker>(daily, {"fit_rims", "New wheels", "Fit new rims to a car", "drill", few});
  Add<RimBuyingTracker>(daily, {"buy_rims", "Rim shopping", "Buy rims in the rims shop", "drill", few});
  Add<UpgradeTracker>(daily, {"upgrade", "Upgrades", "Upgrade the polisher", "gear", once},
                      [](UpgradeTracker& t) { t.type = UpgradeTracker::Type::Polishing; });
  // Build keeps this pointer from the first Add call, so the choice does not depend on the order
  // of the children.
  daily.firstQuest = sell;
}

}  // namespace Gearmend
