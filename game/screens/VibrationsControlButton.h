#pragma once
#include "game/core/BaseObject.h"
#include "platform/core/Ref.h"

namespace Gearmend {

// The vibration switch of the settings panel: shows its "on" look exactly while vibrations are enabled;
// a tap turns them on or off (kept in the store).
class VibrationsControlButton : public BaseObject {
 public:
  gm::Ref<gm::SceneObject> buttonON;

  void OnCLick();
  void Refresh();

 protected:
  void OnStart() override;
};

}  // namespace Gearmend
