/*
 * Gathers room geometry into one MeshBuilder per key and emits each as a single object. Box,
 * Cylinder and Tyre append to the slot of their key, so a slot should first be claimed with its
 * material; otherwise it gets a default one. Emit comes last.
 */
#include "content/SceneKit.h"

#include "content/WheelDesign.h"
#include "content/WheelGenerator.h"
#include "platform/math/Rotation.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace gm::content {

MeshBuilder& SceneKit::Slot(const std::string& key, const std::shared_ptr<Material>& material) {
  auto it = slots_.find(key);
  if (it == slots_.end()) {
    it = slots_.emplace(key, Entry{material, std::make_unique<MeshBuilder>(1)}).first;
    // Recorded once per key, so Emit creates objects in order of first use, not in the map's
    // alphabetical order.
    order_.push_back(key);
  }
  return *it->second.builder;
}

MeshBuilder& SceneKit::Slot(const std::string& key) {
  return Slot(key, std::make_shared<Material>());
}

void SceneKit::Box(const std::string& key, const Vector3& centre, const Vector3& size,
                   const Quaternion& rotation) {
  Slot(key).AddBox(0, centre, size * 0.5f, rotation);
}

void SceneKit::Cylinder(const std::string& key, const Vector3& base, float radius, float height,
                        int segments) {
  // The turn about z carries the profile's axis onto y, so base is the centre of the bottom disc.
  // The creases keep both rims sharp.
  Slot(key).AddRevolution(0, {{0, 0}, {0, radius, true}, {height, radius, true}, {height, 0}}, segments, base,
                          Rotation::Euler(0, 0, 90));
}

// Copies a tyre mesh whose axle is x, scaling it as if its diameter were 1. The scale is uniform,
// so the normals only need the rotation.
void SceneKit::Tyre(const std::string& key, const Vector3& centre, float diameter, const Vector3& axis) {
  auto mesh = WheelGenerator::TireMesh(WheelDesign::For(0));
  Quaternion q = Rotation::FromToRotation(Vector3(1, 0, 0), axis);
  MeshBuilder& b = Slot(key);
  // Taken before adding vertices: if the slot already holds 100, the tyre's index 5 becomes 105.
  uint32_t first = b.vertexCount();
  const auto& v = mesh->vertices();
  for (size_t i = 0; i < v.size(); ++i) b.AddVertex(centre + q * (v[i] * diameter), q * mesh->normals()[i]);
  const auto& t = mesh->GetTriangles(0);
  for (size_t i = 0; i + 2 < t.size(); i += 3)
    b.AddTriangle(0, first + t[i], first + t[i + 1], first + t[i + 2]);
}

void SceneKit::Emit(Transform* parent, int layer) {
  for (const std::string& key : order_) {
    Entry& e = slots_[key];
    // A slot that was requested but never filled gets no object. The builders are not emptied, so
    // a second Emit would create the objects again.
    if (e.builder->vertexCount() == 0) continue;
    SceneObject* o = SceneObject::Create(key, parent);
    o->SetLayer(layer);
    o->AddComponent<MeshFilter>()->SetMesh(e.builder->Build());
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMaterials({e.material});
  }
}

}  // namespace gm::content
