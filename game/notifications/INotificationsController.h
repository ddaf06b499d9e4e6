#pragma once
#include "platform/core/Event.h"

namespace Gearmend {

class NotificationData;

// What the game asks of the device's reminders: the player's consent and the scheduling.
class INotificationsController {
 public:
  virtual ~INotificationsController() = default;
  gm::Event<bool> OnConsentChanged;
  // The player has answered the consent question.
  virtual bool ConsentHandled() = 0;
  virtual bool ConsentAccepted() = 0;
  virtual void SetConsent(bool accepted) = 0;
  virtual void SendNotification(const NotificationData& data) = 0;
  virtual void ShowConsent() = 0;
};

}  // namespace Gearmend
