/*
 * Gives the engine a name for each layer number the content uses; the registry and the drill
 * builder both call it before they create anything.
 */
#include "content/ContentLayers.h"

#include "platform/core/LayerMask.h"

namespace gm::content {

void ContentLayers::Define() {
  LayerMask::Define(Default, "Default");
  LayerMask::Define(TransparentFX, "TransparentFX");
  LayerMask::Define(IgnoreRaycast, "Ignore Raycast");
  LayerMask::Define(Water, "Water");
  LayerMask::Define(UI, "UI");
  LayerMask::Define(Environment, "Environment");
  LayerMask::Define(Preview, "Preview");
  LayerMask::Define(Tool, "Tool");
  LayerMask::Define(Shadow, "Shadow");
}

}  // namespace gm::content
