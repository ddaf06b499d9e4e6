#pragma once
#include <string>
#include <vector>

#include "game/core/BaseObject.h"
#include "game/daily/QuestData.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace Gearmend {

class BaseEventTracker;

// One daily quest of the catalogue (a child of the daily quests object) with its progress tracker beside
// it. Its state is stored under "quest_*_" + saveKey.
class Quest : public BaseObject {
 public:
  std::string saveKey;
  std::string objectiveToDisplay;  // the short title
  std::string description;         // "{0}" is the tracker's threshold
  std::string objectiveAmountDescription = " for {0} times.";
  std::string oneAmountDescription = ".";
  std::vector<QuestData> datas;
  bool autoClaimReward = false;
  std::string icon = "quests";

  static gm::Event<Quest*> Finished;

  bool IsCompleted() const { return _progress >= _objective; }
  bool IsAvaible();
  bool isClaimed() const { return _isClaimed; }
  int progress() const { return _progress; }
  int objective() const { return _objective; }
  const RewardData& reward() const { return _reward; }
  Difficulty difficulty() const { return _data.difficulty; }
  std::string Description() const;
  std::string TimesDescription() const;
  std::string Progress() const;
  std::string ProgressShort() const;
  BaseEventTracker* tracker();

  void Begin(Difficulty difficulty);
  void Begin();
  void Continue();
  void MakeProgress(int amount);
  void Finish();
  // Pays the reward and marks it claimed in one change (once only); false when already claimed.
  bool ClaimReward();
  // Stops tracking and lets go of the tracker's event.
  void Discard();
  void ResetProgress();
  void Save();
  void Load();
  void SaveProgress();
  void LoadProgress();
  const QuestData& GetQuestData(Difficulty difficulty) const;

  std::string ProgressKey() const { return "quest_progress_" + saveKey; }
  std::string DifficultyKey() const { return "quest_difficulty_" + saveKey; }
  std::string ObjectiveKey() const { return "quest_objective_" + saveKey; }
  std::string ClaimedKey() const { return "quest_reward_claimed_" + saveKey; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Track();
  void Untrack();

  QuestData _data;
  gm::Ref<BaseEventTracker> _eventTracker;
  int _objective = 1;
  int _progress = 0;
  bool _isClaimed = false;
  RewardData _reward;
  int _tresholdToDisplay = 1;
};

// "True"/"False" as stored; reading accepts any letter case and takes anything else as the default.
std::string StoredBool(bool value);
bool ParseStoredBool(const std::string& text, bool fallback);
// Replaces each "{0}" with the value.
std::string FormatOne(const std::string& format, const std::string& value);

}  // namespace Gearmend
