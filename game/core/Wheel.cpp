/*
 * Builds a wheel's model from its numbered resource, finds the colliders and screws among its
 * children, and swaps one model for another. Creation and replacement both go through Setup, which
 * also applies the manager's current phase. A wheel made from a marker skips Setup, so SetPhase
 * finds no colliders on it and changes nothing.
 */
#include "game/core/Wheel.h"

#include <string>

#include "game/core/Manager.h"
#include "platform/scene/Resources.h"

namespace Gearmend {

Wheel::Wheel(int id) : Wheel() {
  Setup(id);
}

Wheel Wheel::FromMarker(gm::SceneObject& marker, float scale) {
  Wheel w;
  w._gameObject = &marker;
  w.transform = &marker.transform();
  w.scale = scale;
  return w;
}

// Appends to screws without emptying it, so a wheel that is set up again must have its list
// cleared first, as Replace does.
void Wheel::Setup(int id) {
  gm::SceneObject* object = gm::Resources::Instantiate(PathPrefix + std::to_string(id));
  _gameObject = object;
  transform = object ? &object->transform() : nullptr;
  tireCollider.Reset();
  rimCollider.Reset();
  if (!object) return;
  if (object->ChildCount() > 0) tireCollider = object->Child(0)->GetComponent<gm::MeshCollider>();
  if (object->ChildCount() > 1) rimCollider = object->Child(1)->GetComponent<gm::MeshCollider>();
  SetPhase(Manager::Phase());
  const std::string prefix = ScrewText;
  for (int i = 0; i < object->ChildCount(); ++i) {
    gm::SceneObject* child = object->Child(i);
    if (child->Name().compare(0, prefix.size(), prefix) == 0) screws.emplace_back(*child);
  }
}

void Wheel::SetPhase(int phase) {
  if (gm::MeshCollider* tire = tireCollider.Get()) tire->SetConvex(phase != 2);
  if (gm::MeshCollider* rim = rimCollider.Get()) rim->SetEnabled(phase == 2);
}

void Wheel::Replace(int id) {
  gm::SceneObject* old = _gameObject.Get();
  // The parent is read once, before the first old model is destroyed, and later swaps reuse it.
  if (!_parentKnown) {
    _parentKnown = true;
    _parent = old ? old->transform().parent() : nullptr;
  }
  if (old) {
    // Screws that fell off are put back so that they go with the wheel.
    for (Screw& s : screws)
      if (gm::Transform* t = s.transform.Get()) t->SetParent(&old->transform(), true);
    gm::SceneObject::Destroy(old);
  }
  screws.clear();
  Setup(id);
  if (gm::Transform* t = transform.Get()) {
    t->SetParent(_parent.Get(), true);
    t->SetAsLastSibling();
  }
}

}  // namespace Gearmend
