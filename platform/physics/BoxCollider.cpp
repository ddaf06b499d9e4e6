/*
 * Bounds the box by sending its two opposite local corners through LocalBoxToWorld.
 */
#include "platform/physics/BoxCollider.h"

namespace gm {

Bounds BoxCollider::worldBounds() const {
  return LocalBoxToWorld(center_ - size_ * 0.5f, center_ + size_ * 0.5f);
}

}  // namespace gm
