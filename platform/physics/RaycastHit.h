#pragma once
#include "platform/math/MathTypes.h"

namespace gm {

class Collider;
class Rigidbody;

// What a ray cast found. The pointers stay valid until the collider or body is destroyed.
struct RaycastHit {
  Vector3 point{0, 0, 0};   // world position of the hit
  Vector3 normal{0, 0, 0};  // world surface normal at the hit, unit length
  float distance = 0;       // from the ray origin
  Collider* collider = nullptr;
  Rigidbody* rigidbody = nullptr;  // the body the collider belongs to, or null
  // For exact mesh colliders: the triangle hit, counted over all sub-meshes in order; -1 otherwise.
  int triangleIndex = -1;
};

}  // namespace gm
