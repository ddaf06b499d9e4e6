/*
 * Derives the world bounds from the local cube that encloses the sphere.
 */
#include "platform/physics/SphereCollider.h"

namespace gm {

Bounds SphereCollider::worldBounds() const {
  return LocalBoxToWorld(center_ - Vector3(radius_), center_ + Vector3(radius_));
}

}  // namespace gm
