/*
 * Copies a reminder field by field, and sends it through whichever controller is registered at
 * that moment, so a reminder keeps no link to one.
 */
#include "game/notifications/NotificationData.h"

#include "game/notifications/INotificationsController.h"
#include "game/notifications/NotificationsController.h"
#include "platform/core/Console.h"

namespace Gearmend {

std::shared_ptr<NotificationData> NotificationData::Clone() const {
  // A field added to the class has to be copied here as well, or clones silently get its default.
  auto c = std::make_shared<NotificationData>();
  c->title = title;
  c->text = text;
  c->smallIconID = smallIconID;
  c->largeIconID = largeIconID;
  c->ID = ID;
  c->time = time;
  c->isTimeRelative = isTimeRelative;
  c->subtitle = subtitle;
  c->showInForeground = showInForeground;
  c->categoryIdentifier = categoryIdentifier;
  c->threadIdentifier = threadIdentifier;
  return c;
}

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
