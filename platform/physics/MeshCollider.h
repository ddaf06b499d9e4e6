#pragma once
#include <memory>

#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"

namespace gm {

// A collider in the shape of a mesh: exact triangles, or their convex hull when convex (needed for moving
// bodies).
class MeshCollider : public Collider {
 public:
  const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
  void SetMesh(std::shared_ptr<Mesh> mesh) {
    mesh_ = std::move(mesh);
    MarkShapeChanged();
  }
  bool convex() const { return convex_; }
  void SetConvex(bool convex) {
    if (convex_ == convex) return;
    convex_ = convex;
    MarkShapeChanged();
  }
  Bounds worldBounds() const override;

 private:
  std::shared_ptr<Mesh> mesh_;
  bool convex_ = false;
};

}  // namespace gm
