#pragma once
#include <cstdint>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace gm::content {

// The painting tools of the main scene as built, under the main camera.
struct PainterToolParts {
  // Child 0 the housing, whose child 0 is the pad that spins about its local y; a dust effect under the pad.
  SceneObject* polisher = nullptr;
  // A spray effect and a sprite in the paint colour at the nozzle.
  SceneObject* airbrush = nullptr;
  // Same viewpoint as the main camera, disabled, drawing only the car's layer over a transparent background.
  Camera* inputCamera = nullptr;
  // The layers the picking ray hits: the car's.
  uint32_t rayMask = 0;
};

}  // namespace gm::content
