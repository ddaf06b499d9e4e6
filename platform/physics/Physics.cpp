/*
 * Forwards each static call to the current engine's physics world, looked up afresh every time.
 * Without an engine, queries report no hit and SetGravity and SyncTransforms do nothing.
 */
#include "platform/physics/Physics.h"

#include "platform/core/Engine.h"
#include "platform/physics/PhysicsWorld.h"

namespace gm {

namespace {
PhysicsWorld* World() {
  Engine* e = Engine::Current();
  return e ? &e->System<PhysicsWorld>() : nullptr;
}
}  // namespace

bool Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit) {
  // On a miss hit is left untouched, so read it only after a true result.
  PhysicsWorld* w = World();
  return w && w->Raycast(ray, maxDistance, layerMask, hit);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask) {
  return Raycast(ray, maxDistance, layerMask, hit);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask) {
  PhysicsWorld* w = World();
  return w ? w->RaycastAll(ray, maxDistance, layerMask) : std::vector<RaycastHit>{};
}

Vector3 Physics::gravity() {
  PhysicsWorld* w = World();
  // The same value that PhysicsWorld's simulation starts with.
  return w ? w->gravity() : Vector3(0, -9.81f, 0);
}

void Physics::SetGravity(const Vector3& g) {
  if (PhysicsWorld* w = World()) w->SetGravity(g);
}

void Physics::SyncTransforms() {
  if (PhysicsWorld* w = World()) w->SyncTransforms();
}

}  // namespace gm
