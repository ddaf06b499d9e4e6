/*
 * Drives a shop card through mystery, countdown, free offer and ordinary car. Bind loads the car's
 * record and subscribes to its changes; each change redraws the card through SetAvailable and
 * follows the shared DailyObject tick only while the record is unlocking. Until the car is
 * unlocked, a click takes it when ready or sends a reminder when not; afterwards clicks go to the
 * ObjectButton base.
 */
#include "game/daily/DailyObjectButton.h"

#include <cstdio>

#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "game/core/Services.h"
#include "game/daily/DailyCarData.h"
#include "game/daily/DailyCars.h"
#include "game/daily/DailyObject.h"
#include "game/notifications/NotificationData.h"
#include "platform/core/SceneObject.h"
#include "platform/scene/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace Gearmend {

// Hours are not wrapped at 24: 90061 s reads 25:01:01, where DailyObject::Text would show
// 01:01:01.
std::string DailyObjectButton::WaitingText(std::chrono::seconds left) {
  long long s = left.count() < 0 ? 0 : left.count();
  char text[48];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

bool DailyObjectButton::IsUnlocked() {
  return _objectData && _objectData->Attempt().Value() > 0;
}

void DailyObjectButton::Bind(ObjectData& data) {
  // Set before DataStateChanged below, which reaches IsUnlocked and reads it. Only the address is
  // kept, so the object must outlive the binding.
  _objectData = &data;
  auto next = gm::Resources::Load<DailyCarData>(data.dailyCarData);
  // One subscription however often the shop binds: the old one goes first.
  if (_data && _stateSub) _data->StateChanged.Unsubscribe(_stateSub);
  _stateSub = 0;
  _data = std::move(next);
  if (_data) _stateSub = _data->StateChanged.Subscribe([this] { DataStateChanged(); }, this);
  // The subscription reports later changes only, so the present state is drawn here. Without a
  // record the card shows as locked, unless the car is already unlocked.
  DataStateChanged();
  ObjectButton::Bind(data);
}

void DailyObjectButton::DataStateChanged() {
  SetAvailable(_data && _data->available());
  FollowTick(_data && _data->isUnlocking());
}

void DailyObjectButton::FollowTick(bool on) {
  // The old subscription goes first, so repeated calls leave at most one. The text is then set at
  // once rather than up to a second later, at the next tick.
  if (_tickSub) DailyObject::TimePassed.Unsubscribe(_tickSub);
  _tickSub = 0;
  if (on) {
    _tickSub = DailyObject::TimePassed.Subscribe([this](auto) { UpdateWaitingText(); }, this);
    UpdateWaitingText();
  }
}

void DailyObjectButton::OnDestroy() {
  if (_data && _stateSub) _data->StateChanged.Unsubscribe(_stateSub);
  _stateSub = 0;
  FollowTick(false);
  ObjectButton::OnDestroy();
}

bool DailyObjectButton::CheckAvailability(ObjectData& data) {
  if (IsUnlocked()) return ObjectButton::CheckAvailability(data);
  return _data && _data->available();
}

// v is ready, w unlocking and u already unlocked. With only w set, the card shows the countdown
// and the mystery picture; with v but not u, the free offer and the car itself. Once u is set the
// daily labels stay hidden, and a car that is not available shows either the ad or the unavailable
// mark, depending on VideoEnabled.
void DailyObjectButton::SetAvailable(bool v) {
  _available = v;
  const bool u = IsUnlocked();
  const bool w = _data && _data->isUnlocking();
  const bool videos = Services::VideoEnabled;
  auto show = [](const gm::Ref<gm::SceneObject>& o, bool on) {
    if (o) o->SetActive(on);
  };
  show(available, v && u);
  show(availableFree, v && !u);
  show(ads, !v && videos && u);
  show(unavailable, !v && !videos && u);
  show(dailyExclusiveLabel, !v && !w && !u);
  if (waiting) waiting->sceneObject().SetActive(!v && w && !u);
  // The car itself (its picture, or the silhouette without one, and its name) only once it is no mystery.
  const bool car = v || u;
  const bool picture = icon && icon->sprite() != nullptr;
  if (icon) icon->sceneObject().SetActive(car && picture);
  show(placeholder, car && !picture);
  if (nameLabel) nameLabel->sceneObject().SetActive(car);
  show(mysteryIcon, !car);
}

void DailyObjectButton::UpdateWaitingText() {
  if (waiting && _data) waiting->SetText(WaitingPrefix + WaitingText(_data->RemainingTime()));
}

// The button's own notification speaks for its own car only; for another car, or when none is set,
// DailyCars supplies the reminder.
void DailyObjectButton::SendReminder(DailyCarData* car) {
  std::shared_ptr<NotificationData> n = car == _data.get() ? notification : nullptr;
  if (!n && car && DailyCars::Instance()) n = DailyCars::Instance()->ReminderFor(*car);
  if (n) n->Send();
}

void DailyObjectButton::Clicked() {
  if (IsUnlocked()) {
    ObjectButton::Clicked();
    return;
  }
  if (!_data || !_data->available()) {
    // Not ready: a reminder for when it is.
    SendReminder(_data.get());
    return;
  }
  // Ready: free (the manager records a free try), and the next daily car starts its countdown.
  if (!BeginPurchase(true)) return;
  // The order matters: this car must stop unlocking before DailyCars is asked to start the next
  // one, and only then does CountingCar name the car the reminder is for.
  _data->SetUnlocking(false);
  DailyCars* cars = DailyCars::Instance();
  if (cars) cars->TryStartUnlockingNextReward();
  SendReminder(cars ? cars->CountingCar() : nullptr);
}

void DailyObjectButton::ClickedAd() {
  if (IsUnlocked())
    ObjectButton::ClickedAd();
  else
    Clicked();
}

}  // namespace Gearmend
