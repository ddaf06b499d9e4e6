#include "platform/physics/Collider.h"

#include "platform/core/SceneObject.h"

namespace gm {

Bounds Collider::LocalBoxToWorld(const Vector3& lo, const Vector3& hi) const {
  Matrix4 m = transform().localToWorldMatrix();
  Bounds world;
  for (int i = 0; i < 8; ++i) {
    Vector3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    Vector3 w = Vector3(m * Vector4(c, 1));
    if (i == 0)
      world = Bounds(w, Vector3(0));
    else
      world.Encapsulate(w);
  }
  return world;
}

}  // namespace gm
