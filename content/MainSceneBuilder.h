#pragma once
#include "content/CameraRigParts.h"

namespace gm::content {

// The authored pieces of the main scene that do not belong to the game's own components.
class MainSceneBuilder {
 public:
  // Main camera (field of view 60, near plane 0.3, every layer but Preview and UI), preview camera as its
  // child 0 (disabled, drawn after the main one into a clear background, only the Default layer), two
  // particle effects under the preview camera (celebration confetti and sparkles, stopped), and a
  // directional light under the main camera that lights the car from over the viewer's shoulder.
  static CameraRigParts BuildCameraRig(Transform* parent = nullptr);
  // The scene-wide ambient light of the game.
  static void ApplyLighting();
};

}  // namespace gm::content
