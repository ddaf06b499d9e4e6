#pragma once
#include <array>
#include <memory>

#include "content/CarSpec.h"
#include "content/CarTraits.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace gm::content {

// The pieces of a freshly built car, handed to the game so it can put its components on the root.
struct CarParts {
  SceneObject* root = nullptr;           // named after the car; inactive while the game decorates it
  Transform* body = nullptr;             // holds the body mesh; tilts on the dynamometer
  MeshRenderer* bodyRenderer = nullptr;  // the car's renderer (sub-mesh 0 paint, then glass and trim)
  std::shared_ptr<Material> paintMaterial;
  std::array<Transform*, 4> wheelMarkers{};  // the root's last four children, in wheel-number order
  CarTraits traits;
  const CarSpec* spec = nullptr;
};

}  // namespace gm::content
