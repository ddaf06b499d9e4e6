#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/LayerMask.h"
#include "platform/math/MathTypes.h"
#include "platform/math/Ray.h"
#include "platform/physics/RaycastHit.h"

namespace gm {

// Queries on the current engine's physics world (see PhysicsWorld). Without an engine nothing is hit.
class Physics {
 public:
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  static bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit);
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Infinity,
                      uint32_t layerMask = LayerMask::Everything);
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Infinity,
                                            uint32_t layerMask = LayerMask::Everything);

  static Vector3 gravity();
  static void SetGravity(const Vector3& g);
  // Pushes transform changes into the world now (queries do it on their own).
  static void SyncTransforms();
};

}  // namespace gm
