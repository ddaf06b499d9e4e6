#pragma once
#include <vector>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/render/ParticleSystem.h"

namespace Gearmend {

// One particle effect: its root (which carries the system) and every object of its hierarchy.
class ParticleContainer {
 public:
  explicit ParticleContainer(gm::SceneObject& root);

  // Puts every object of the effect on a rendering layer.
  void SetLayer(int layer);
  void SetScale(float scale);
  void Play();
  void Stop();

  gm::ParticleSystem* System() const { return _system.Get(); }

 private:
  // The root first, then depth-first in child order.
  std::vector<gm::Ref<gm::SceneObject>> _objects;
  gm::Ref<gm::SceneObject> _gameObject;
  gm::Ref<gm::Transform> _transform;
  gm::Ref<gm::ParticleSystem> _system;
};

}  // namespace Gearmend
