#pragma once
#include <array>

#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"

namespace gm::content {

// The main scene's camera rig as built: the main camera object (tagged "MainCamera") with the preview
// camera as child 0, whose children 0 and 1 are the two particle effects, and the rig's light.
struct CameraRigParts {
  SceneObject* camera = nullptr;
  Camera* main = nullptr;
  Camera* preview = nullptr;
  std::array<ParticleSystem*, 2> particles{};
  Light* light = nullptr;
};

}  // namespace gm::content
