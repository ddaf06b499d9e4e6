#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/LayerMask.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"

namespace gm {
namespace {

constexpr int kCarLayer = 8;
constexpr int kOtherLayer = 9;
const Ray kForward(Vector3(0, 0, 0), Vector3(0, 0, 1));

BoxCollider* MakeBox(const char* name, Vector3 position, Transform* parent = nullptr) {
  auto* o = SceneObject::Create(name, parent);
  o->transform().SetPosition(position);
  return o->AddComponent<BoxCollider>();
}

// Quads in the plane z = depth facing -z (clockwise from the front), one per x range.
void AddQuad(std::vector<Vector3>& v, std::vector<uint32_t>& tris, float x0, float x1, float depth) {
  uint32_t a = static_cast<uint32_t>(v.size());
  v.insert(v.end(), {{x0, -1, depth}, {x0, 1, depth}, {x1, 1, depth}, {x1, -1, depth}});
  tris.insert(tris.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
}

TEST(RaycastTest, FindsNearestColliderWithPointNormalAndDistance) {
  Engine engine;
  BoxCollider* far = MakeBox("far", Vector3(0, 0, 10));
  BoxCollider* near = MakeBox("near", Vector3(0, 0, 5));

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_EQ(hit.collider, near);
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(hit.triangleIndex, -1);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4);
  EXPECT_NEAR(glm::distance(hit.point, Vector3(0, 0, 4.5f)), 0, 1e-4);
  EXPECT_NEAR(glm::distance(hit.normal, Vector3(0, 0, -1)), 0, 1e-4);

  auto all = Physics::RaycastAll(kForward);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].collider, near);
  EXPECT_EQ(all[1].collider, far);
  EXPECT_NEAR(all[1].distance, 9.5f, 1e-4);

  EXPECT_FALSE(Physics::Raycast(kForward, 4.0f, LayerMask::Everything, hit)) << "beyond the maximum distance";
  EXPECT_FALSE(Physics::Raycast(Ray(Vector3(0, 0, 0), Vector3(0, 0, -1)), hit)) << "behind the origin";
}

TEST(RaycastTest, SkipsMaskedTriggerDisabledInactiveAndDestroyedColliders) {
  struct Case {
    const char* name;
    std::function<void(BoxCollider*)> exclude;
    std::function<void(BoxCollider*)> restore;  // null when the change is final
  };
  const uint32_t mask = LayerMask::Bit(kCarLayer);
  const Case cases[] = {
      {"layer outside the mask", [](BoxCollider* c) { c->sceneObject().SetLayer(kOtherLayer); },
       [](BoxCollider* c) { c->sceneObject().SetLayer(kCarLayer); }},
      {"trigger", [](BoxCollider* c) { c->SetTrigger(true); }, [](BoxCollider* c) { c->SetTrigger(false); }},
      {"disabled collider", [](BoxCollider* c) { c->SetEnabled(false); },
       [](BoxCollider* c) { c->SetEnabled(true); }},
      {"inactive object", [](BoxCollider* c) { c->sceneObject().SetActive(false); },
       [](BoxCollider* c) { c->sceneObject().SetActive(true); }},
      {"inactive parent", [](BoxCollider* c) { c->sceneObject().Parent()->SetActive(false); },
       [](BoxCollider* c) { c->sceneObject().Parent()->SetActive(true); }},
      {"destroyed object",
       [](BoxCollider* c) {
         SceneObject::Destroy(&c->sceneObject());
         Engine::Current()->Step();
       },
       nullptr},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Engine engine;
    auto* holder = SceneObject::Create("holder");
    BoxCollider* near = MakeBox("near", Vector3(0, 0, 5), &holder->transform());
    BoxCollider* far = MakeBox("far", Vector3(0, 0, 10));
    near->sceneObject().SetLayer(kCarLayer);
    far->sceneObject().SetLayer(kCarLayer);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, 100, mask, hit));
    ASSERT_EQ(hit.collider, near);

    tc.exclude(near);
    ASSERT_TRUE(Physics::Raycast(kForward, 100, mask, hit));
    EXPECT_EQ(hit.collider, far);
    EXPECT_EQ(Physics::RaycastAll(kForward, 100, mask).size(), 1u);
    if (tc.restore) {
      tc.restore(near);
      ASSERT_TRUE(Physics::Raycast(kForward, 100, mask, hit));
      EXPECT_EQ(hit.collider, near);
    }
  }
}

TEST(RaycastTest, ExactMeshReportsTrianglesOverSubMeshesAndIsOneSided) {
  Engine engine;
  auto mesh = std::make_shared<Mesh>();
  std::vector<Vector3> v;
  std::vector<uint32_t> left, right;
  AddQuad(v, left, -3, -1, 0);
  AddQuad(v, right, 1, 3, 0);
  mesh->SetVertices(v);
  mesh->SetTriangles(left, 0);
  mesh->SetTriangles(right, 1);
  auto* o = SceneObject::Create("panel");
  o->transform().SetPosition(Vector3(0, 0, 5));
  auto* mc = o->AddComponent<MeshCollider>();
  mc->SetMesh(mesh);
  // A second collider on the same mesh shares the baked triangles.
  auto* twin = SceneObject::Create("twin");
  twin->transform().SetPosition(Vector3(0, 0, 50));
  twin->AddComponent<MeshCollider>()->SetMesh(mesh);

  struct Case {
    float x, y;
    int triangle;
  };
  for (Case c : {Case{-2, 0.5f, 0}, Case{2, 0.5f, 2}, Case{2, -0.5f, 3}}) {
    SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
    RaycastHit hit;
    ASSERT_TRUE(
        Physics::Raycast(Ray(Vector3(c.x, c.y, 0), Vector3(0, 0, 1)), 10, LayerMask::Everything, hit));
    EXPECT_EQ(hit.collider, mc);
    EXPECT_EQ(hit.triangleIndex, c.triangle);
    EXPECT_NEAR(hit.distance, 5, 1e-4);
    EXPECT_NEAR(glm::distance(hit.normal, Vector3(0, 0, -1)), 0, 1e-4);
  }
  EXPECT_EQ(Engine::Current()->System<PhysicsWorld>().bakedMeshCount(), 1);

  RaycastHit hit;
  Ray fromBehind(Vector3(2, 0.5f, 10), Vector3(0, 0, -1));
  EXPECT_FALSE(Physics::Raycast(fromBehind, 8, LayerMask::Everything, hit)) << "back faces are not hit";
  engine.System<PhysicsWorld>().SetQueriesHitBackfaces(true);
  ASSERT_TRUE(Physics::Raycast(fromBehind, 8, LayerMask::Everything, hit));
  EXPECT_NEAR(glm::distance(hit.normal, Vector3(0, 0, 1)), 0, 1e-4) << "the normal faces the ray";
}

TEST(RaycastTest, ConvexMeshUsesItsHullExactMeshItsTriangles) {
  Engine engine;
  // Two front panels with a gap between them and a back wall: concave seen from the front.
  auto mesh = std::make_shared<Mesh>();
  std::vector<Vector3> v;
  std::vector<uint32_t> tris;
  AddQuad(v, tris, -3, -1, 0);
  AddQuad(v, tris, 1, 3, 0);
  AddQuad(v, tris, -3, 3, 2);
  mesh->SetVertices(v);
  mesh->SetTriangles(tris, 0);
  auto* o = SceneObject::Create("notch");
  o->transform().SetPosition(Vector3(0, 0, 5));
  auto* mc = o->AddComponent<MeshCollider>();
  mc->SetMesh(mesh);

  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_NEAR(hit.distance, 7, 1e-4) << "through the gap onto the back wall";
  EXPECT_EQ(hit.triangleIndex, 4);

  mc->SetConvex(true);
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_NEAR(hit.distance, 5, 0.01) << "on the hull across the gap";
  EXPECT_EQ(hit.triangleIndex, -1);
  EXPECT_NEAR(glm::distance(hit.normal, Vector3(0, 0, -1)), 0, 1e-3);
}

TEST(RaycastTest, SeesTransformScaleAndShapeChangesBeforeAnyStep) {
  Engine engine;
  BoxCollider* box = MakeBox("box", Vector3(0, 0, 5));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(kForward, hit));

  box->transform().SetPosition(Vector3(0, 0, 8));
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-4);

  box->transform().SetLocalScale(Vector3(1, 1, 3));
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_NEAR(hit.distance, 6.5f, 1e-4);

  box->SetCenter(Vector3(0, 0, -1));  // local units: 3 world units at this scale
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_NEAR(hit.distance, 3.5f, 1e-4);

  box->transform().SetPosition(Vector3(5, 0, 8));
  EXPECT_FALSE(Physics::Raycast(kForward, hit));

  // A mesh collider keeps the triangles it took until its mesh is assigned again.
  auto mesh = std::make_shared<Mesh>();
  std::vector<Vector3> v;
  std::vector<uint32_t> tris;
  AddQuad(v, tris, -1, 1, 4);
  mesh->SetVertices(v);
  mesh->SetTriangles(tris, 0);
  auto* mc = SceneObject::Create("panel")->AddComponent<MeshCollider>();
  mc->SetMesh(mesh);
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-4);
  for (Vector3& p : mesh->EditVertices()) p.z = 2;
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_NEAR(hit.distance, 4, 1e-4);
  mc->SetMesh(mesh);
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_NEAR(hit.distance, 2, 1e-4);
}

}  // namespace
}  // namespace gm
