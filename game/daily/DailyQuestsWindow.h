#pragma once
#include <chrono>
#include <memory>
#include <vector>

#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"

namespace gm {
class Label;
}

namespace Gearmend {

class DailyQuestDisplay;
class NotificationData;
class Quest;
class RewardData;
class RewardDisplay;

// The daily quests window: a card per quest of the day, the all-three progress and bonus, the time left
// until the next draw and one claim button for everything claimable.
class DailyQuestsWindow : public AlphaAnim {
 public:
  std::vector<gm::Ref<DailyQuestDisplay>> questDisplays;
  gm::Ref<gm::SceneObject> claimButton;
  gm::Ref<gm::Label> allCompletedProgressLabel;
  gm::Ref<RewardDisplay> allCompletedRewardDisplay;
  gm::Ref<gm::Label> timer;
  // The reminder sent after a claim (scheduled only with the player's consent).
  std::shared_ptr<NotificationData> notification;

  void Show(const std::vector<Quest*>& quests, const RewardData& allCompletedReward, bool wasClaimed);
  void UpdateDisplays();
  void Hide();
  // The claim button: everything claimable is paid at once, then the window closes.
  void Claim();
  void SendNotification();
  void UpdateTimer(std::chrono::seconds timeLeft);
  bool Claimable() const;

 protected:
  void OnDestroy() override;

 private:
  gm::Routine HideLater();
  gm::Routine RemindLater();

  bool _allCompleted = false, _anyToClaim = false, _wasClaimed = false;
  gm::RoutineHandle _hide, _remind;
  bool _remindPending = false;
};

}  // namespace Gearmend
