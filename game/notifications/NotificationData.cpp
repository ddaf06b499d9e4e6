#include "game/notifications/NotificationData.h"

#include "game/notifications/INotificationsController.h"
#include "game/notifications/NotificationsController.h"
#include "platform/core/Console.h"

namespace Gearmend {

void NotificationData::Send() {
  if (time.Value() <= 0) return;
  INotificationsController* controller = NotificationsController::Instance();
  if (!controller) {
    gm::Console::Error("There is no Notifications Controller");
    return;
  }
  controller->SendNotification(*this);
}

}  // namespace Gearmend
