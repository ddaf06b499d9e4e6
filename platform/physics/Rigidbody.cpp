/*
 * Keeps a body registered with the current engine's physics world while enabled; without an
 * engine, enabling does nothing.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace gm {

void Rigidbody::OnEnable() {
  if (world_) return;
  if (Engine* e = Engine::Current()) e->System<PhysicsWorld>().Register(this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->Unregister(this);
}

}  // namespace gm
