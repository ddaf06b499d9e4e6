/*
 * Turns local boxes into world bounds, finds the body above a collider, and ties physics world
 * registration to enabling and disabling.
 */
#include "platform/physics/Collider.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace gm {

Bounds Collider::LocalBoxToWorld(const Vector3& lo, const Vector3& hi) const {
  Matrix4 m = transform().localToWorldMatrix();
  Bounds world;
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of i pick hi over lo for x, y and z, so i = 5 gives (hi.x, lo.y, hi.z).
    Vector3 c((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    Vector3 w = Vector3(m * Vector4(c, 1));
    // Starting from the first corner keeps the default box out of the result.
    if (i == 0)
      world = Bounds(w, Vector3(0));
    else
      world.Encapsulate(w);
  }
  return world;
}

Rigidbody* Collider::attachedRigidbody() const {
  for (const SceneObject* o = &sceneObject(); o; o = o->Parent())
    for (Rigidbody* rb : o->GetComponents<Rigidbody>())
      if (rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

void Collider::OnEnable() {
  if (world_) return;
  if (Engine* e = Engine::Current()) e->System<PhysicsWorld>().Register(this);
}

void Collider::OnDisable() {
  if (world_) world_->Unregister(this);
}

}  // namespace gm
