#pragma once
#include <functional>
#include <string>

namespace gm {

class SceneObject;
class Transform;

// A packaged object hierarchy: a builder that makes a fresh copy under the given parent (or as a root).
struct Prefab {
  std::string path;
  std::function<SceneObject*(Transform* parent)> build;
  explicit operator bool() const { return static_cast<bool>(build); }
};

}  // namespace gm
