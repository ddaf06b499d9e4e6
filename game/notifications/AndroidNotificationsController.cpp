/*
 * Schedules local reminders on Android, subject to the player's stored consent. Gaining focus
 * cancels what is scheduled and, with consent, sends the whole list again after a delay.
 * SendNotification checks consent and pending reminders, then asks FireTime for the moment, which
 * may be none.
 */
#include "game/notifications/AndroidNotificationsController.h"

#include <string>

#include "game/core/DataKeys.h"
#include "game/notifications/NotificationData.h"
#include "game/notifications/NotificationsConsentWindow.h"
#include "game/notifications/NotificationsController.h"
#include "platform/core/Console.h"
#include "platform/core/WallClock.h"
#include "platform/sdk/LocalNotifications.h"

namespace Gearmend {

namespace {
// Relative reminders further out than this are refused (a stored count of hours gone wild).
constexpr int kMaxRelativeHours = 24 * 366;
}  // namespace

void AndroidNotificationsController::OnCreate() {
  NotificationsController::SetInstance(this);
  // Both properties must exist before FocusGained below, as a missing one reads as no consent.
  _consentHandled = std::make_unique<Property<bool>>(DataKeys::NotificationConsentHandled, false);
  _consentAccepted = std::make_unique<Property<bool>>(DataKeys::NotificationConsentAccepted, false);
  // Registered before anything is scheduled, since Android 8 and later drop notifications whose
  // channel does not exist.
  gm::LocalNotifications::Get().RegisterChannel(
      {DataKeys::AndroidNotificationChannelID, ChannelName, ChannelDescription, ChannelImportance});
  FocusGained();
}

void AndroidNotificationsController::OnDestroy() {
  NotificationsController::Release(this);
}

void AndroidNotificationsController::OnApplicationFocus(bool focused) {
  if (focused) FocusGained();
}

bool AndroidNotificationsController::ConsentHandled() {
  return _consentHandled && _consentHandled->Value();
}

bool AndroidNotificationsController::ConsentAccepted() {
  return _consentAccepted && _consentAccepted->Value();
}

void AndroidNotificationsController::FocusGained() {
  gm::LocalNotifications::Get().CancelAll();
  if (!ConsentAccepted()) return;
  // Restarts the delay, so quick changes of focus end in one rescheduling instead of several.
  StopRoutine(_reschedule);
  _reschedule = StartRoutine(ScheduleLater());
}

gm::Routine AndroidNotificationsController::ScheduleLater() {
  co_await gm::WaitRealSeconds(RescheduleDelay);
  ScheduleAll();
}

void AndroidNotificationsController::ScheduleAll() {
  for (const auto& n : notifications)
    if (n) n->Send();
}

void AndroidNotificationsController::SetConsent(bool accepted) {
  if (!_consentHandled) return;
  // The answer is stored before the mark that it was given, so the mark does not stand beside an
  // outdated answer.
  _consentAccepted->SetValue(accepted);
  _consentHandled->SetValue(true);
  OnConsentChanged.Raise(accepted);
  if (accepted)
    ScheduleAll();
  else
    gm::LocalNotifications::Get().CancelAll();
}

void AndroidNotificationsController::ShowConsent() {
  if (window) window->Show();
}

void AndroidNotificationsController::SendNotification(const NotificationData& data) {
  if (!ConsentHandled()) {
    ShowConsent();
    // This reminder is not queued; if the player accepts, SetConsent sends the notifications list.
    return;
  }
  if (!ConsentAccepted()) return;
  gm::LocalNotifications& device = gm::LocalNotifications::Get();
  // A pending reminder keeps its time.
  if (device.CheckScheduleStatus(data.ID) == gm::LocalNotifications::Status::Scheduled) return;
  auto fire = FireTime(data, gm::WallClock::LocalNow());
  if (!fire) return;
  gm::LocalNotifications::Notification n;
  n.title = data.title;
  n.text = data.text;
  n.smallIcon = data.smallIconID;
  n.largeIcon = data.largeIconID;
  // Rounds up to whole seconds, so the reminder is not set earlier than the computed moment.
  n.fireTime = std::chrono::ceil<std::chrono::seconds>(*fire);
  device.Send(n, data.ID, DataKeys::AndroidNotificationChannelID);
}

std::optional<std::chrono::system_clock::time_point> AndroidNotificationsController::FireTime(
    const NotificationData& data, const gm::LocalDateTime& now) {
  using std::chrono::hours;
  const int time = data.time.Value();
  // Zero or less means no reminder, so hours of the day run from 1 to 23 and midnight cannot be
  // chosen.
  if (time <= 0) return std::nullopt;
  gm::LocalDateTime here = now;
  if (!here.hasOffset) {
    // A local time without an offset is completed from the zone's rules, so it can be compared in
    // UTC.
    here.offsetMinutes = gm::WallClock::OffsetAt(gm::WallClock::ToUtc(now));
    here.hasOffset = true;
  }
  const auto nowUtc = here.ToUtc();
  if (data.isTimeRelative) {
    if (time > kMaxRelativeHours) {
      gm::Console::Error("Notification " + std::to_string(data.ID) + ": " + std::to_string(time) +
                         " hours from now is too far; not scheduled");
      return std::nullopt;
    }
    // Counts elapsed hours: 24 means a full day from now, even if the clocks change in between.
    return nowUtc + hours(time);
  }
  if (time > 23) {
    gm::Console::Error("Notification " + std::to_string(data.ID) + ": hour " + std::to_string(time) +
                       " is not an hour of the day; not scheduled");
    return std::nullopt;
  }
  // Today at that hour on the local clock; the zone's offset on that day (a change of clocks in between
  // moves the hour with the clock, not by 24 hours).
  gm::LocalDateTime at = here;
  at.hour = time;
  at.minute = 0;
  at.second = 0;
  // Clearing the flag makes ToUtc look up the offset for the target time instead of reusing the
  // current one.
  at.hasOffset = false;
  auto today = gm::WallClock::ToUtc(at);
  // For hour 18, at 17:30 this gives today at 18:00; at 18:00 exactly the difference is zero and
  // tomorrow is used.
  if (today - nowUtc > std::chrono::seconds(0)) return today;
  // Plain calendar arithmetic at noon with offset 0: adding 24 hours lands on the next date
  // whatever the local zone does, and carries 31 January over to 1 February.
  gm::LocalDateTime date = gm::LocalDateTime::FromUtc(
      gm::LocalDateTime{here.year, here.month, here.day, 12, 0, 0, 0, true}.ToUtc() + hours(24), 0);
  at.year = date.year;
  at.month = date.month;
  at.day = date.day;
  // The hour is kept and the offset is looked up again for tomorrow's date.
  return gm::WallClock::ToUtc(at);
}

}  // namespace Gearmend
