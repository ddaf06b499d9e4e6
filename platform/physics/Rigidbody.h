#pragma once
#include "platform/core/Component.h"
#include "platform/math/MathTypes.h"

namespace gm {

class PhysicsWorld;

// A body moved by the physics world. Kinematic bodies follow their transform and push others; dynamic ones
// fall (with gravity) and collide with the colliders of their object and its children. Turning the kinematic
// flag off lets the body fall from where its transform is. A dynamic body's velocities are written back
// after every physics step; setting them takes effect at the next step.
class Rigidbody : public Component {
 public:
  bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool k) { kinematic_ = k; }
  bool useGravity() const { return gravity_; }
  void SetUseGravity(bool g) { gravity_ = g; }
  float mass() const { return mass_; }
  void SetMass(float m) { mass_ = m > 0 ? m : 0.001f; }
  Vector3 velocity() const { return velocity_; }
  void SetVelocity(const Vector3& v) { velocity_ = v; }
  Vector3 angularVelocity() const { return angularVelocity_; }
  void SetAngularVelocity(const Vector3& v) { angularVelocity_ = v; }
  // True while the simulation has put the dynamic body to rest.
  bool isSleeping() const { return sleeping_; }

 protected:
  // Subclasses that override these call them too, or the body leaves the physics world.
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  bool kinematic_ = false;
  bool gravity_ = true;
  float mass_ = 1;
  Vector3 velocity_{0, 0, 0};
  Vector3 angularVelocity_{0, 0, 0};
  bool sleeping_ = false;
  PhysicsWorld* world_ = nullptr;  // the world it is registered with
};

}  // namespace gm
