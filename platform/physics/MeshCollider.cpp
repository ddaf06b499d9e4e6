/*
 * Bounds the mesh's transformed local box, or a zero-size box at the object without a mesh.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/core/SceneObject.h"

namespace gm {

Bounds MeshCollider::worldBounds() const {
  if (!mesh_) return Bounds(transform().position(), Vector3(0));
  return LocalBoxToWorld(mesh_->bounds().min(), mesh_->bounds().max());
}

}  // namespace gm
