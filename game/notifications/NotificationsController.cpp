/*
 * Holds one pointer for the whole process to the current controller, without owning it, and
 * registers a reset that sets it back to null.
 */
#include "game/notifications/NotificationsController.h"

#include "platform/core/StaticRegistry.h"

namespace Gearmend {

namespace {
INotificationsController*& Current() {
  static INotificationsController* current = nullptr;
  return current;
}
const bool registered = gm::StaticRegistry::Register([] { Current() = nullptr; });
}  // namespace

INotificationsController* NotificationsController::Instance() {
  (void)registered;
  return Current();
}

void NotificationsController::SetInstance(INotificationsController* controller) {
  Current() = controller;
}

// A controller destroyed after its successor has registered must not wipe the successor's entry.
void NotificationsController::Release(INotificationsController* controller) {
  if (Current() == controller) Current() = nullptr;
}

}  // namespace Gearmend
