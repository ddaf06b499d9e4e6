/*
 * Keeps the switch's mark in step with the controller's consent and turns taps into requests to
 * that controller. A tap does not touch the mark itself; the mark follows through the change
 * event.
 */
#include "game/notifications/NotificationsConsentButton.h"

#include "game/notifications/INotificationsController.h"
#include "game/notifications/NotificationsController.h"
#include "platform/core/SceneObject.h"

namespace Gearmend {

void NotificationsConsentButton::OnStart() {
  _controller = NotificationsController::Instance();
  if (!_controller) {
    ConsentChanged(false);
    return;
  }
  _subscription =
      _controller->OnConsentChanged.Subscribe([this](bool accepted) { ConsentChanged(accepted); }, this);
  // Shows the answer as it stands now, without waiting for a change.
  ConsentChanged(_controller->ConsentAccepted());
}

void NotificationsConsentButton::OnDestroy() {
  // Only while the controller it subscribed to is still the registered one (else it is gone).
  if (_controller && NotificationsController::Instance() == _controller)
    _controller->OnConsentChanged.Unsubscribe(_subscription);
  _controller = nullptr;
}

void NotificationsConsentButton::ConsentChanged(bool accepted) {
  if (activeIcon) activeIcon->SetActive(accepted);
}

void NotificationsConsentButton::OnClick() {
  // Looked up afresh, not taken from _controller, so a tap also reaches a controller registered
  // after OnStart.
  INotificationsController* controller = NotificationsController::Instance();
  if (!controller) return;
  if (controller->ConsentHandled())
    controller->SetConsent(!controller->ConsentAccepted());
  else
    controller->ShowConsent();
}

}  // namespace Gearmend
