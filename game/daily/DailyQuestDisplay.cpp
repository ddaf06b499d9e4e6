/*
 * Draws one quest's card and handles the click that claims its reward or toggles its description.
 * Bind only stores the references; Initialize reads the quest's state and has to run again
 * whenever that state changes. A claim also schedules a reminder, and a pending flag shared by the
 * routine and OnDisable keeps it from being sent twice.
 */
#include "game/daily/DailyQuestDisplay.h"

#include <cctype>

#include "content/UiKit.h"
#include "game/daily/DailyQuestsWindow.h"
#include "game/daily/Quest.h"
#include "game/daily/RewardDisplay.h"
#include "game/notifications/NotificationData.h"
#include "game/notifications/NotificationsController.h"
#include "game/screens/RewardAnimation.h"
#include "game/screens/UserInterface.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SvgImage.h"

namespace Gearmend {

namespace {
std::string Upper(std::string s) {
  // The cast to unsigned char is required: toupper is undefined for negative values, which a plain
  // char can hold for non-ASCII bytes.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}
void Show(const gm::Ref<gm::SceneObject>& o, bool active) {
  if (o) o->SetActive(active);
}
}  // namespace

void DailyQuestDisplay::Bind(Quest* quest, DailyQuestsWindow* window) {
  _quest = quest;
  _window = window;
}

void DailyQuestDisplay::Initialize() {
  Quest* q = _quest.Get();
  if (!q) return;
  const bool isClaimed = q->isClaimed(), isCompleted = q->IsCompleted();
  // Claimed is tested first because a claimed quest can be completed as well and must not keep the
  // completed tint.
  if (background) background->SetColor(isClaimed ? claimed : isCompleted ? completed : active);
  if (objectiveLabel)
    objectiveLabel->SetText(Upper(q->objectiveToDisplay) + (isClaimed ? "" : "\n" + q->Progress()));
  if (descriptionLabel) descriptionLabel->SetText(Upper(q->Description()));
  if (icon) icon->SetFile(gm::content::UiKit::IconPath(q->icon));
  Show(completionIndicator, isClaimed);
  Show(paddle, !isCompleted);
  Show(claimButton, isCompleted && !isClaimed);
  Show(descriptionPanel, false);
  if (rewardDisplay) rewardDisplay->Initialize(q->reward(), isClaimed);
}

// A quest already claimed matches neither branch, so its card ignores the click.
void DailyQuestDisplay::OnClick() {
  Quest* q = _quest.Get();
  if (!q) return;
  if (q->IsCompleted() && !q->isClaimed()) {
    // A refused claim ends here, without coins animation, redraw or reminder.
    if (!q->ClaimReward()) return;
    if (UserInterface* ui = UserInterface::Find())
      if (ui->coinsAnimation) ui->coinsAnimation->Show(rectTransform(), 5);
    if (DailyQuestsWindow* w = _window.Get()) w->UpdateDisplays();
    // An earlier reminder still waiting is replaced, so only one is due at a time.
    StopRoutine(_remind);
    _remindPending = true;
    _remind = StartRoutine(RemindLater());
  } else if (!q->IsCompleted()) {
    Show(descriptionPanel, !(descriptionPanel && descriptionPanel->activeSelf()));
  }
}

void DailyQuestDisplay::SendNotification() {
  // Cleared before sending, so closing the window afterwards does not send the reminder again.
  _remindPending = false;
  if (notification) notification->Send();
}

gm::Routine DailyQuestDisplay::RemindLater() {
  co_await gm::WaitRealSeconds(0.5);
  SendNotification();
}

void DailyQuestDisplay::OnDisable() {
  AlphaAnim::OnDisable();
  // Not while the scene is torn down, when the controller may be gone already.
  if (_remindPending && NotificationsController::Instance()) SendNotification();
}

}  // namespace Gearmend
