#pragma once
#include <cstdint>

#include "game/core/BaseObject.h"
#include "platform/core/Ref.h"

namespace Gearmend {

class INotificationsController;

// The reminders switch of the settings: shows activeIcon while reminders are on; a tap toggles the answer,
// or opens the consent window while the player has not answered yet.
class NotificationsConsentButton : public BaseObject {
 public:
  gm::Ref<gm::SceneObject> activeIcon;

  void OnClick();

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  void ConsentChanged(bool accepted);

  // The controller subscribed to (it may go first).
  INotificationsController* _controller = nullptr;
  uint64_t _subscription = 0;
};

}  // namespace Gearmend
