/*
 * Opens and closes by the inherited fade and passes the player's answer to the registered
 * controller.
 */
#include "game/notifications/NotificationsConsentWindow.h"

#include "game/notifications/INotificationsController.h"
#include "game/notifications/NotificationsController.h"

namespace Gearmend {

void NotificationsConsentWindow::Show() {
  // Last among its siblings, the window is drawn over them.
  transform().SetAsLastSibling();
  SetActive(true);
}

void NotificationsConsentWindow::Hide() {
  SetActive(false);
}

void NotificationsConsentWindow::SetConsent(bool accept) {
  if (INotificationsController* controller = NotificationsController::Instance())
    controller->SetConsent(accept);
  Hide();
}

}  // namespace Gearmend
