/*
 * Switches its scene object off at creation, with no platform check.
 */
#include "game/screens/HideOnAndroid.h"

#include "platform/core/SceneObject.h"

namespace Gearmend {

void HideOnAndroid::OnCreate() {
  sceneObject().SetActive(false);
}

}  // namespace Gearmend
