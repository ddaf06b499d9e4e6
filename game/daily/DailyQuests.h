#pragma once
#include <string>
#include <vector>

#include "game/daily/DailyObject.h"
#include "game/daily/RewardData.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/json/Json.h"

namespace Gearmend {

class DailyQuestsWindow;
class Quest;

// Three quests a calendar day, drawn from the catalogue of Quest children, one of each difficulty; the
// all-three bonus once a day. One instance lives across scene loads; a second destroys itself.
class DailyQuests : public DailyObject {
 public:
  static constexpr const char* _separators = ";";
  static constexpr int _questsPerDay = 3;
  static constexpr const char* SelectedQuestIndexesKey = "selected_quest_indexes";
  static constexpr const char* QuestsPerDayKey = "quests_per_day";
  static constexpr const char* AllCompletedKey = "all_completed_reward_was_claimed";
  static constexpr const char* TestingKey = "daily_object_testing";
  static constexpr const char* FirstQuestUsedKey = "first_daily_quest_used";

  RewardData allCompletedReward;
  gm::Ref<Quest> firstQuest;
  gm::Ref<DailyQuestsWindow> questsWindow;

  static gm::Event<> NewQuestsSelected;
  static DailyQuests* Instance();

  void Initialize();
  void SelectNewQuests();
  void LoadQuestsProgress();
  void OnQuestFinished(Quest* quest);
  void ShowWindow();
  void UpdateVisibleWindow();
  // Claims every finished quest, and the all-three bonus when due; true when anything was paid.
  bool Claim();
  void CheckTesting();
  void OnFocusChanged(bool focus);

  bool initialized() const { return _initialized; }
  bool allCompletedRewardWasClaimed() const { return _allCompletedRewardsWasClaimed; }
  bool AllCompleted() const;
  bool AnyToClaim() const;
  const std::vector<Quest*>& selectedQuests() const { return _selectedQuests; }
  const std::vector<Quest*>& allQuests() const { return _allQuests; }

  // Catalogue indexes from the stored text: integers in range, repeats dropped, at most `limit`; parts
  // that are not used are logged.
  static std::vector<int> ParseIndexes(const std::string& text, int catalogueSize, int limit);
  // Today's quests for the report: name, title, difficulty, progress, objective, completed, claimed, reward.
  gm::Json Report() const;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;

 private:
  void CollectQuests();
  void DayChanged();
  void ClearSelection();
  void StoreSelection();

  std::vector<Quest*> _allQuests;
  std::vector<Quest*> _selectedQuests;
  std::vector<int> _selectedQuestsIndexes;
  bool _allCompletedRewardsWasClaimed = false;
  bool _initialized = false;
  bool _firstQuestUsed = false;
  bool _duplicate = false;
};

}  // namespace Gearmend
