#pragma once
#include <vector>

#include "game/core/Screw.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/MeshCollider.h"

namespace Gearmend {

// One wheel of a car: its model with the tyre and rim colliders and its screws. A car whose wheels stay on
// uses its wheel marker as the wheel and has neither colliders nor screws.
class Wheel {
 public:
  static constexpr const char* PathPrefix = "Wheels/wheel_";
  static constexpr const char* ScrewText = "screw";

  std::vector<Screw> screws;
  gm::Ref<gm::Transform> transform;
  gm::Ref<gm::MeshCollider> tireCollider;
  gm::Ref<gm::MeshCollider> rimCollider;
  float scale = 0;
  bool replaced = false;

  // An empty slot.
  Wheel() { screws.reserve(10); }
  // Creates the model of rim id.
  explicit Wheel(int id);
  // A fixed wheel: the marker itself.
  static Wheel FromMarker(gm::SceneObject& marker, float scale);

  // Creates the model of rim id: the tyre collider (child 0) is convex outside the wheel phase, the rim
  // collider (child 1) is enabled only in it, and every direct child named "screw..." is a screw.
  void Setup(int id);
  // Swaps the model for rim id under the same parent; the old model goes with every screw, fallen or not.
  void Replace(int id);
  // Tyre convex and rim collider enabled as the phase wants.
  void SetPhase(int phase);
  gm::SceneObject* gameObject() const { return _gameObject.Get(); }

 private:
  gm::Ref<gm::SceneObject> _gameObject;
  gm::Ref<gm::Transform> _parent;
  bool _parentKnown = false;
};

}  // namespace Gearmend
