#pragma once
// Shared helpers of the rendering and interface tests: generated meshes and a GL check that fails loudly.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/SceneObject.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace gm::testing {

// CI has Mesa: a missing GL context is a failure, never a skip.
#define GM_REQUIRE_GL() \
  ASSERT_TRUE(::gm::GraphicsDevice::Ensure()) << "no OpenGL context: " << ::gm::GraphicsDevice::lastError()

// A UV sphere with outward, clockwise-from-outside triangles.
inline std::shared_ptr<Mesh> MakeSphere(float radius, int rings, int segments, Color color = Color::White()) {
  std::vector<Vector3> v, n;
  std::vector<Color> c;
  for (int r = 0; r <= rings; ++r) {
    float phi = 3.14159265f * float(r) / float(rings);
    for (int s = 0; s <= segments; ++s) {
      float theta = 6.2831853f * float(s) / float(segments);
      Vector3 d(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      v.push_back(d * radius);
      n.push_back(d);
      c.push_back(color);
    }
  }
  std::vector<uint32_t> t;
  int row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = r * row + s, b = a + 1, d = a + row, e = d + 1;
      t.insert(t.end(), {a, b, d, b, e, d});
    }
  auto m = std::make_shared<Mesh>();
  m->SetVertices(v);
  m->SetTriangles(t, 0);
  // Face winding decides the normals' direction; check it agrees with the outward normals.
  m->RecalculateNormals();
  if (glm::dot(m->normals()[row + 1], v[row + 1]) < 0) {
    for (size_t i = 0; i < t.size(); i += 3) std::swap(t[i + 1], t[i + 2]);
    m->SetTriangles(t, 0);
  }
  m->SetNormals(n);
  m->SetColors(c);
  return m;
}

// A quad in the xy plane facing -z (towards a camera looking along +z).
inline std::shared_ptr<Mesh> MakeQuad(float w, float h, Color color = Color::White()) {
  auto m = std::make_shared<Mesh>();
  m->SetVertices({{-w / 2, -h / 2, 0}, {-w / 2, h / 2, 0}, {w / 2, h / 2, 0}, {w / 2, -h / 2, 0}});
  m->SetNormals({{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}});
  m->SetColors({color, color, color, color});
  m->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
  return m;
}

inline SceneObject* MakeRenderable(const std::string& name, std::shared_ptr<Mesh> mesh,
                                   std::vector<std::shared_ptr<Material>> materials, int layer = 0) {
  auto* o = SceneObject::Create(name);
  o->AddComponent<MeshFilter>()->SetMesh(std::move(mesh));
  o->AddComponent<MeshRenderer>()->SetMaterials(std::move(materials));
  o->SetLayer(layer);
  return o;
}

}  // namespace gm::testing
