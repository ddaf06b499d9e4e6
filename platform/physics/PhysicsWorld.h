#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/math/MathTypes.h"
#include "platform/math/Ray.h"
#include "platform/physics/RaycastHit.h"

namespace gm {

class Collider;
class Rigidbody;

// The engine's physics simulation: one per engine (Engine::System<PhysicsWorld>()). It mirrors the enabled
// colliders and bodies of active objects, steps in fixed sub-steps after late update, and writes dynamic
// bodies' poses back to their transforms. Static colliders and kinematic bodies follow their transforms;
// their shapes are rebuilt when the collider's shape version or the object's world scale changes. A mesh
// collider takes the mesh's triangles when its shape changes (SetMesh, SetConvex), not on every mesh edit.
// A sync reads only the transforms whose change stamp moved on since it last read them (Transform's
// changeStamp); the engine's straightforward form reads every one.
class PhysicsWorld : public EngineSystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  Vector3 gravity() const { return gravity_; }
  void SetGravity(const Vector3& g);
  double fixedTimeStep() const { return fixedStep_; }
  void SetFixedTimeStep(double seconds);
  // Steps beyond this many in one frame are dropped, so a long frame does not snowball.
  int maxSubSteps() const { return maxSubSteps_; }
  void SetMaxSubSteps(int steps) { maxSubSteps_ = steps < 1 ? 1 : steps; }
  // Mesh triangles are one-sided (clockwise front faces, as rendered) unless this is set.
  bool queriesHitBackfaces() const { return hitBackfaces_; }
  void SetQueriesHitBackfaces(bool hit) { hitBackfaces_ = hit; }

  // Brings the simulation in line with the scene (queries and steps do this themselves).
  void SyncTransforms();
  // Advances by seconds in fixed sub-steps; the frame calls it with its scaled delta time.
  void Simulate(double seconds);

  // The nearest hit within maxDistance on a collider whose object's layer is in layerMask; triggers, back
  // faces of mesh triangles and convex shapes the ray starts in are never hit. Convex mesh colliders that
  // stand alone are hit exactly on their hull (padded by its margin).
  bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit& hit);
  // Every collider the ray crosses (its nearest hit each), nearest first.
  std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask);

  // What the simulation holds, for tests and tools.
  int collisionObjectCount() const;  // static shapes and bodies in the simulation
  int dynamicBodyCount() const;
  int bakedMeshCount() const;  // mesh bakes still in use (one per mesh content and form: exact or hull)
  int64_t meshBakes() const;   // mesh bakes made so far
  // Transform reads the syncs made so far: a world scale, an object's pose, a child's place in its body.
  // Only what moved (or whose parents moved) since it was last read is read again.
  int64_t poseReads() const;

  // Called by colliders and bodies as they are enabled and disabled.
  void Register(Collider* c);
  void Unregister(Collider* c);
  void Register(Rigidbody* rb);
  void Unregister(Rigidbody* rb);

  void OnPhysics() override;
  void OnShutdown() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Vector3 gravity_{0, -9.81f, 0};
  double fixedStep_ = 1.0 / 60.0;
  int maxSubSteps_ = 5;
  bool hitBackfaces_ = false;
  double accumulator_ = 0;
  bool shutDown_ = false;
};

}  // namespace gm
