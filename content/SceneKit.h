#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "content/MeshBuilder.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Material.h"

namespace gm::content {

// Collects the static geometry of a room by material and turns each material's parts into one object, so a
// garage draws in a handful of calls. Parts are added in room coordinates.
class SceneKit {
 public:
  // A material slot by key; the first call with a key decides its material.
  MeshBuilder& Slot(const std::string& key, const std::shared_ptr<Material>& material);
  MeshBuilder& Slot(const std::string& key);

  void Box(const std::string& key, const Vector3& centre, const Vector3& size,
           const Quaternion& rotation = Quaternion(1, 0, 0, 0));
  // An upright cylinder (axis y) from y0 to y1.
  void Cylinder(const std::string& key, const Vector3& base, float radius, float height, int segments = 20);
  // A tyre lying flat or standing (axis along `axis`).
  void Tyre(const std::string& key, const Vector3& centre, float diameter, const Vector3& axis);

  // One child of parent per slot, named after its key, on the given layer.
  void Emit(Transform* parent, int layer);

 private:
  struct Entry {
    std::shared_ptr<Material> material;
    std::unique_ptr<MeshBuilder> builder;
  };
  std::map<std::string, Entry> slots_;
  std::vector<std::string> order_;
};

}  // namespace gm::content
