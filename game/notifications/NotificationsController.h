#pragma once

namespace Gearmend {

class INotificationsController;

// Where the scene's reminder controller registers itself; null when there is none (or it was destroyed).
class NotificationsController {
 public:
  static INotificationsController* Instance();
  static void SetInstance(INotificationsController* controller);
  // Clears the instance only when it is still this controller.
  static void Release(INotificationsController* controller);
};

}  // namespace Gearmend
