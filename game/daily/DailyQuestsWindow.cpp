/*
 * Fills the window from the day's quests and carries a claim from the button press to closing.
 * Show works out the flags that Claimable combines to decide whether the claim button is visible,
 * and UpdateDisplays refreshes the claim state later. Claim pays through DailyQuests, then starts
 * two timed routines, one for the reminder and one for hiding. The countdown follows
 * DailyObject::TimePassed from Show until Hide or destruction.
 */
#include "game/daily/DailyQuestsWindow.h"

#include <algorithm>

#include "game/daily/DailyObject.h"
#include "game/daily/DailyQuestDisplay.h"
#include "game/daily/DailyQuests.h"
#include "game/daily/Quest.h"
#include "game/daily/RewardDisplay.h"
#include "game/notifications/NotificationData.h"
#include "game/screens/RewardAnimation.h"
#include "game/screens/UserInterface.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend {

void DailyQuestsWindow::Show(const std::vector<Quest*>& quests, const RewardData& reward, bool wasClaimed) {
  // A hide still waiting from an earlier claim would close the window that is being opened.
  StopRoutine(_hide);
  SetActive(true);
  if (UserInterface* ui = UserInterface::Find())
    if (ui->hooks.crossPromotion) ui->hooks.crossPromotion(false);
  // Removing first keeps a single subscription when Show runs again without a Hide between.
  DailyObject::TimePassed.Remove(this, &DailyQuestsWindow::UpdateTimer);
  DailyObject::TimePassed.Add(this, &DailyQuestsWindow::UpdateTimer);
  // Sets the text at once, so no old time stays visible until the next event.
  UpdateTimer(DailyObject::TimeTilNextDay());
  for (size_t i = 0; i < questDisplays.size(); ++i) {
    DailyQuestDisplay* d = questDisplays[i].Get();
    if (!d) continue;
    if (i < quests.size()) {
      d->SetActive(true, true);
      d->Bind(quests[i], this);
      d->Initialize();
    } else {
      d->SetActive(false, true);
    }
  }
  const int done = static_cast<int>(
      std::count_if(quests.begin(), quests.end(), [](Quest* q) { return q->IsCompleted(); }));
  // Without the check for an empty list, 0 of 0 would count as all completed and offer the bonus.
  _allCompleted = !quests.empty() && done == static_cast<int>(quests.size());
  _anyToClaim =
      std::any_of(quests.begin(), quests.end(), [](Quest* q) { return q->IsCompleted() && !q->isClaimed(); });
  _wasClaimed = wasClaimed;
  if (allCompletedProgressLabel)
    allCompletedProgressLabel->SetText(std::to_string(done) + " / " + std::to_string(quests.size()));
  if (allCompletedRewardDisplay) allCompletedRewardDisplay->Initialize(reward, wasClaimed);
  if (claimButton) claimButton->SetActive(Claimable());
}

// With three quests already claimed but the bonus not, _anyToClaim is false, yet the second half
// is true and the button still shows.
bool DailyQuestsWindow::Claimable() const {
  return _anyToClaim || (_allCompleted && !_wasClaimed);
}

void DailyQuestsWindow::UpdateDisplays() {
  _anyToClaim = false;
  for (auto& ref : questDisplays)
    if (DailyQuestDisplay* d = ref.Get(); d && d->quest() && d->Active()) {
      d->Initialize();
      if (d->quest()->IsCompleted() && !d->quest()->isClaimed()) _anyToClaim = true;
    }
  if (DailyQuests* q = DailyQuests::Instance()) _wasClaimed = q->allCompletedRewardWasClaimed();
  if (claimButton) claimButton->SetActive(Claimable());
}

void DailyQuestsWindow::Hide() {
  // Closed before the claim's reminder was due: send it now rather than lose it with the routine.
  if (_remindPending) SendNotification();
  DailyObject::TimePassed.Remove(this, &DailyQuestsWindow::UpdateTimer);
  if (UserInterface* ui = UserInterface::Find())
    if (ui->hooks.crossPromotion) ui->hooks.crossPromotion(true);
  SetActive(false);
}

void DailyQuestsWindow::Claim() {
  DailyQuests* quests = DailyQuests::Instance();
  if (!quests || !Claimable()) return;
  // The animation, the reminder and the closing follow only when something was really paid.
  if (!quests->Claim()) return;
  if (UserInterface* ui = UserInterface::Find())
    if (ui->coinsAnimation && claimButton)
      ui->coinsAnimation->Show(dynamic_cast<gm::RectTransform*>(&claimButton->transform()), 5);
  _anyToClaim = false;
  _wasClaimed = quests->allCompletedRewardWasClaimed();
  // Hidden right away so that it cannot be pressed again in the half second before the window
  // closes.
  if (claimButton) claimButton->SetActive(false);
  StopRoutine(_remind);
  _remindPending = true;
  _remind = StartRoutine(RemindLater());
  _hide = StartRoutine(HideLater());
}

void DailyQuestsWindow::SendNotification() {
  // Clearing the flag keeps the Hide that comes 0.05 seconds later from sending a second reminder.
  _remindPending = false;
  if (notification) notification->Send();
}

gm::Routine DailyQuestsWindow::RemindLater() {
  co_await gm::WaitRealSeconds(0.45);
  SendNotification();
}

gm::Routine DailyQuestsWindow::HideLater() {
  co_await gm::WaitRealSeconds(0.5);
  Hide();
}

void DailyQuestsWindow::UpdateTimer(std::chrono::seconds timeLeft) {
  if (timer) timer->SetText("REMAINING TIME\n" + DailyObject::Text(timeLeft));
}

void DailyQuestsWindow::OnDestroy() {
  DailyObject::TimePassed.Remove(this, &DailyQuestsWindow::UpdateTimer);
}

}  // namespace Gearmend
