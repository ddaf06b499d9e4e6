#pragma once
#include <memory>

#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"

namespace gm {
class Image;
class Label;
class SvgImage;
}  // namespace gm

namespace Gearmend {

class DailyQuestsWindow;
class NotificationData;
class Quest;
class RewardDisplay;

// One quest's card in the daily quests window: title with progress, description, reward, and its claim
// button once the quest is completed.
class DailyQuestDisplay : public AlphaAnim {
 public:
  gm::Ref<gm::Image> background;  // tinted active, completed or claimed
  gm::Color active{0.18f, 0.24f, 0.39f, 1}, completed{0.22f, 0.45f, 0.30f, 1},
      claimed{0.14f, 0.18f, 0.28f, 1};
  gm::Ref<gm::Label> objectiveLabel, descriptionLabel;
  gm::Ref<gm::SceneObject> completionIndicator, claimButton, paddle, descriptionPanel;
  gm::Ref<RewardDisplay> rewardDisplay;
  gm::Ref<gm::SvgImage> icon;
  // The reminder sent half a second after this card's claim (only with the player's consent).
  std::shared_ptr<NotificationData> notification;

  // Shows the quest; the click is wired once when the card is built, so binding again adds nothing.
  void Bind(Quest* quest, DailyQuestsWindow* window);
  void Initialize();
  void OnClick();
  void SendNotification();
  Quest* quest() const { return _quest.Get(); }

 protected:
  // A reminder still due when the window closes is sent at once rather than lost with the routine.
  void OnDisable() override;

 private:
  gm::Ref<Quest> _quest;
  gm::Routine RemindLater();

  gm::Ref<DailyQuestsWindow> _window;
  gm::RoutineHandle _remind;
  bool _remindPending = false;
};

}  // namespace Gearmend
