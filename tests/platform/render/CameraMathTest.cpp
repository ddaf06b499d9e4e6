#include <gtest/gtest.h>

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

}  // namespace
}  // namespace gm
