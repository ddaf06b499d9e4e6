#pragma once
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Rigidbody.h"

namespace Gearmend {

// One screw of a wheel, with the physics body that the drill releases when the screw is out.
class Screw {
 public:
  explicit Screw(gm::SceneObject& object)
      : gameObject(&object),
        transform(&object.transform()),
        rigidbody(object.GetComponent<gm::Rigidbody>()) {}

  gm::Ref<gm::SceneObject> gameObject;
  gm::Ref<gm::Transform> transform;
  gm::Ref<gm::Rigidbody> rigidbody;
};

}  // namespace Gearmend
