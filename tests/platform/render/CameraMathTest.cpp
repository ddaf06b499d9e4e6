#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Mesh.h"
#include "platform/render/RenderTexture.h"

namespace gm {
namespace {

TEST(CameraMathTest, ScreenPointsAndRaysAgree) {
  Engine engine;
  auto* o = SceneObject::Create("cam");
  auto* cam = o->AddComponent<Camera>();
  cam->SetTargetTexture(std::make_shared<RenderTexture>(200, 100));
  o->transform().SetPosition({0, 1, -5});
  // The centre of the screen looks straight ahead (+z in a left-handed world).
  Ray centre = cam->ScreenPointToRay({100, 50, 0});
  EXPECT_NEAR(centre.direction.z, 1, 1e-4);
  Vector3 p = cam->WorldToScreenPoint({0, 1, 5});
  EXPECT_NEAR(p.x, 100, 1e-3);
  EXPECT_NEAR(p.y, 50, 1e-3);
  EXPECT_NEAR(p.z, 10, 1e-4);
  // Right of the camera lands on the right half, above on the upper half (origin bottom left).
  EXPECT_GT(cam->WorldToScreenPoint({1, 1, 5}).x, 100);
  EXPECT_GT(cam->WorldToScreenPoint({0, 2, 5}).y, 50);
  Vector3 back = cam->ScreenToWorldPoint({150, 20, 7});
  Vector3 again = cam->WorldToScreenPoint(back);
  EXPECT_NEAR(again.x, 150, 1e-2);
  EXPECT_NEAR(again.y, 20, 1e-2);
  EXPECT_NEAR(again.z, 7, 1e-3);
}

TEST(MeshTest, ChangesBumpTheVersionAndNormalsFaceOut) {
  Mesh m;
  uint64_t v0 = m.version();
  // One triangle in the xz plane, clockwise seen from above.
  m.SetVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
  m.SetTriangles({0, 1, 2}, 0);
  m.RecalculateNormals();
  EXPECT_GT(m.version(), v0);
  EXPECT_NEAR(m.normals()[0].y, 1, 1e-6);
  EXPECT_EQ(m.bounds().max(), Vector3(1, 0, 1));
  uint64_t v1 = m.version();
  m.EditColors().assign(3, Color::White());
  EXPECT_GT(m.version(), v1);
  EXPECT_TRUE(m.GetTriangles(5).empty());
}

// What a walk of the scene finds: enabled cameras of active objects, depth-first from the roots, an
// object's own cameras before its children's, then in order of depth (equal depths keep the walk's order).
void Walk(SceneObject* o, std::vector<Camera*>& out) {
  for (Camera* c : o->GetComponents<Camera>())
    if (c->isActiveAndEnabled()) out.push_back(c);
  for (int i = 0; i < o->ChildCount(); ++i) Walk(o->Child(i), out);
}
std::vector<Camera*> Walked() {
  std::vector<Camera*> out;
  for (SceneObject* root : Engine::Current()->RootObjects()) Walk(root, out);
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth() < b->depth(); });
  return out;
}

// The renderer keeps the cameras as they are enabled; whatever the scene does, they come out as the walk
// finds them.
TEST(CameraMathTest, KeptCamerasComeOutAsAWalkOfTheSceneFindsThem) {
  Engine engine;
  auto* a = SceneObject::Create("a");
  auto* b = SceneObject::Create("b");
  auto* a1 = SceneObject::Create("a1", &a->transform());
  auto* a2 = SceneObject::Create("a2", &a->transform());
  auto* b1 = SceneObject::Create("b1", &b->transform());
  Camera* cb1 = b1->AddComponent<Camera>();
  Camera* ca2 = a2->AddComponent<Camera>();
  Camera* ca = a->AddComponent<Camera>();
  a1->AddComponent<Camera>();
  Camera* second = a1->AddComponent<Camera>();
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"created", [] {}},
      {"equal depths", [&] { cb1->SetDepth(-1); }},
      {"reparented", [&] { b1->transform().SetParent(&a1->transform()); }},
      {"sibling moved", [&] { a2->transform().SetSiblingIndex(0); }},
      {"root moved", [&] { b->transform().SetAsFirstSibling(); }},
      {"object inactive", [&] { a1->SetActive(false); }},
      {"object active", [&] { a1->SetActive(true); }},
      {"camera disabled", [&] { ca->SetEnabled(false); }},
      {"camera enabled", [&] { ca->SetEnabled(true); }},
      {"to the root", [&] { a2->transform().SetParent(nullptr); }},
      {"depth changed", [&] { second->SetDepth(-1); }},
      {"destroyed",
       [&] {
         SceneObject::Destroy(a1);
         engine.Step();
       }},
  };
  for (const auto& [what, step] : steps) {
    SCOPED_TRACE(what);
    step();
    EXPECT_EQ(Camera::allCameras(), Walked());
  }
  // With a1 went its two cameras and b1's; a2 is a root after a now.
  EXPECT_EQ(Camera::allCameras(), (std::vector<Camera*>{ca, ca2}));
}

}  // namespace
}  // namespace gm
