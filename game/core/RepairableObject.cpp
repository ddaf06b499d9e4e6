#include "game/core/RepairableObject.h"

#include "game/core/Layers.h"

namespace Gearmend {

void RepairableObject::OnCreate() {
  gm::SceneObject& root = sceneObject();
  int count = root.ChildCount();
  for (int i = count >= 4 ? count - 4 : count; i < count; ++i) {
    gm::Vector3 p = root.Child(i)->transform().position();
    int number = p.x < 0 ? (p.z > 0 ? 0 : 1) : (p.z < 0 ? 2 : 3);
    wheelPositions[number] = p;
  }
  for (auto& r : renderers)
    if (r) _rendererObjects.emplace_back(&r->sceneObject());
}

void RepairableObject::SetDynamometerMode(bool active) {
  int layer = active ? Layers::Shadow() : Layers::Default();
  if (layer < 0) return;
  for (auto& o : _rendererObjects)
    if (o) o->SetLayer(layer);
}

}  // namespace Gearmend
