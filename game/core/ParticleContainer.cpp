/*
 * Walks the effect's hierarchy once, at construction, and keeps a reference to each object found,
 * so layer changes need no new walk and do not reach children added later.
 */
#include "game/core/ParticleContainer.h"

namespace Gearmend {

namespace {
void Collect(gm::SceneObject& o, std::vector<gm::Ref<gm::SceneObject>>& out) {
  out.emplace_back(&o);
  for (int i = 0; i < o.ChildCount(); ++i) Collect(*o.Child(i), out);
}
}  // namespace

ParticleContainer::ParticleContainer(gm::SceneObject& root)
    : _gameObject(&root), _transform(&root.transform()), _system(root.GetComponent<gm::ParticleSystem>()) {
  Collect(root, _objects);
}

void ParticleContainer::SetLayer(int layer) {
  // A negative layer leaves the whole effect as it is.
  if (layer < 0) return;
  for (auto& o : _objects)
    if (o) o->SetLayer(layer);
}

void ParticleContainer::SetScale(float scale) {
  if (_transform) _transform->SetLocalScale({scale, scale, scale});
}

void ParticleContainer::Play() {
  if (_system) _system->Play();
}

void ParticleContainer::Stop() {
  if (_system) _system->Stop();
}

}  // namespace Gearmend
