#include "platform/render/MeshRenderer.h"

#include "platform/core/SceneObject.h"
#include "platform/render/MeshFilter.h"

namespace gm {

void MeshRenderer::SetMaterial(std::shared_ptr<Material> m) {
  if (materials_.empty())
    materials_.push_back(std::move(m));
  else
    materials_[0] = std::move(m);
}

Bounds MeshRenderer::worldBounds() const {
  auto* filter = GetComponent<MeshFilter>();
  if (!filter || !filter->mesh()) return Bounds(transform().position(), Vector3(0));
  const Bounds& local = filter->mesh()->bounds();
  Matrix4 m = transform().localToWorldMatrix();
  Vector3 lo = local.min(), hi = local.max();
  Bounds world;
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    Vector3 w = Vector3(m * Vector4(corner, 1));
    if (first) {
      world = Bounds(w, Vector3(0));
      first = false;
    } else {
      world.Encapsulate(w);
    }
  }
  return world;
}

}  // namespace gm
