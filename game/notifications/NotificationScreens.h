#pragma once

namespace gm {
class Transform;
}

namespace Gearmend {

class AndroidNotificationsController;
class NotificationsConsentButton;
class NotificationsConsentWindow;

// Builds the reminders' part of the interface in the kit's look: the consent window
// ("notificationsConsentWindow" with "notificationsConsentAccept" and "notificationsConsentRefuse") and the
// controller object ("NotificationsController") holding the standing reminders.
class NotificationScreens {
 public:
  struct Parts {
    NotificationsConsentWindow* window = nullptr;
    AndroidNotificationsController* controller = nullptr;
  };

  // Adds the part, and the reminders switch on the settings panel, to every interface the main scene builds
  // (once per process).
  static void Register();
  static Parts Build(gm::Transform& canvas);
  // The settings' reminders switch ("notificationsConsentButton" with its "activeIcon"), centred at pos
  // from the anchor point of parent.
  static NotificationsConsentButton* BuildConsentButton(gm::Transform& parent, float anchorX, float anchorY,
                                                        float x, float y);
};

}  // namespace Gearmend
