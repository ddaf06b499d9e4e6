#pragma once
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace gm {

// The order in which a depth-first walk of the scene from the roots meets components: an object's own
// components (in the order they were added) before its children's. Registries that keep components as
// they are enabled use it to hand them out as a walk would have found them.
class TreeOrder {
 public:
  template <class T>
  static void Sort(std::vector<T*>& items) {
    Engine* e = Engine::Current();
    std::vector<std::pair<std::vector<int>, T*>> keyed;
    keyed.reserve(items.size());
    for (T* c : items) {
      std::vector<int> key = e ? e->TreePath(&c->sceneObject()) : std::vector<int>{};
      const auto& components = c->sceneObject().Components();
      int index = 0;
      while (index < static_cast<int>(components.size()) && components[static_cast<size_t>(index)].get() != c)
        ++index;
      // Below every child index, so the object's own components come first.
      key.push_back(index - (1 << 20));
      keyed.emplace_back(std::move(key), c);
    }
    std::sort(keyed.begin(), keyed.end());
    for (size_t i = 0; i < keyed.size(); ++i) items[i] = keyed[i].second;
  }
};

}  // namespace gm
