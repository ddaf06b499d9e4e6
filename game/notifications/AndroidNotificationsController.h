#pragma once
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "game/core/BaseObject.h"
#include "game/core/Property.h"
#include "game/notifications/INotificationsController.h"
#include "platform/core/LocalDateTime.h"
#include "platform/core/Ref.h"

namespace Gearmend {

class NotificationData;
class NotificationsConsentWindow;

// The scene's reminder controller on the device's local-notification service. Nothing is scheduled before
// the player agrees: the first attempt opens the consent window and counts as refused until answered.
// Whenever the game gains focus every pending reminder is cancelled and the standing ones are scheduled again
// from that moment; a reminder whose id is already pending is left where it is.
class AndroidNotificationsController : public BaseObject, public INotificationsController {
 public:
  static constexpr const char* ChannelName = "reminders Channel";
  static constexpr const char* ChannelDescription = "Reminders";
  static constexpr int ChannelImportance = 3;
  // Seconds between a focus gain and the rescheduling of the standing reminders.
  static constexpr double RescheduleDelay = 0.1;

  gm::Ref<NotificationsConsentWindow> window;
  // Scheduled again on every focus gain.
  std::vector<std::shared_ptr<NotificationData>> notifications;

  bool ConsentHandled() override;
  bool ConsentAccepted() override;
  void SetConsent(bool accepted) override;
  void SendNotification(const NotificationData& data) override;
  void ShowConsent() override;

  // When a reminder fires, sent at local time now: relative, now + time hours; absolute, today at time
  // o'clock while that is still ahead, else the same hour tomorrow. Nothing for a time of 0 or less, or an
  // absolute hour past 23.
  static std::optional<std::chrono::system_clock::time_point> FireTime(const NotificationData& data,
                                                                       const gm::LocalDateTime& now);

 protected:
  void OnCreate() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;

 private:
  void FocusGained();
  void ScheduleAll();
  gm::Routine ScheduleLater();

  std::unique_ptr<Property<bool>> _consentHandled, _consentAccepted;
  gm::RoutineHandle _reschedule;
};

}  // namespace Gearmend
