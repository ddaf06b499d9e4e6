/*
 * Tests Physics::Raycast and RaycastAll against box and mesh colliders: which collider is hit, how
 * far away, and with which normal and triangle index. Shapes stand mostly along +z, and rays are
 * often cast right after an edit without a step, which shows that queries pick up pending changes
 * themselves. Mesh input comes from AddQuad or Prism; the convex test compares thousands of rays
 * with Enters, which works out the answer from the hull's planes. Another test counts bakes to
 * show when meshes share one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>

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
  // Indices count from the vertices already in v, so quads put into different index lists can
  // share one vertex array. Each quad is split along the diagonal from (x0, -1) to (x1, 1): its
  // first triangle is the upper left half, its second the lower right. Quad k of a list, counted
  // from 0, therefore has triangles 2k and 2k + 1.
  uint32_t a = static_cast<uint32_t>(v.size());
  v.insert(v.end(), {{x0, -1, depth}, {x0, 1, depth}, {x1, 1, depth}, {x1, -1, depth}});
  tris.insert(tris.end(), {a, a + 1, a + 2, a, a + 2, a + 3});
}

TEST(RaycastTest, FindsNearestColliderWithPointNormalAndDistance) {
  Engine engine;
  // Created before the near box, so results given in creation order would fail.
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
         // The step comes before the next ray, so this case covers the collider after a step, not
         // directly after Destroy.
         Engine::Current()->Step();
       },
       nullptr},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    Engine engine;
    // Holds only the near box, so deactivating the parent leaves the far box to be hit.
    auto* holder = SceneObject::Create("holder");
    BoxCollider* near = MakeBox("near", Vector3(0, 0, 5), &holder->transform());
    BoxCollider* far = MakeBox("far", Vector3(0, 0, 10));
    near->sceneObject().SetLayer(kCarLayer);
    far->sceneObject().SetLayer(kCarLayer);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(kForward, 100, mask, hit));
    ASSERT_EQ(hit.collider, near);

    tc.exclude(near);
    // Expecting the far box rather than a miss shows that the ray goes on through the excluded
    // collider instead of ending there.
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
  // Both sub-meshes index one vertex array, so the right quad's indices start at 4. Triangle
  // numbers run on across them: the left has 0 and 1, the right 2 and 3.
  mesh->SetTriangles(left, 0);
  mesh->SetTriangles(right, 1);
  auto* o = SceneObject::Create("panel");
  o->transform().SetPosition(Vector3(0, 0, 5));
  auto* mc = o->AddComponent<MeshCollider>();
  mc->SetMesh(mesh);
  // A second collider on the same mesh shares the baked triangles.
  auto* twin = SceneObject::Create("twin");
  // Far beyond the 10 units the rays below reach, so it cannot be the collider they hit.
  twin->transform().SetPosition(Vector3(0, 0, 50));
  twin->AddComponent<MeshCollider>()->SetMesh(mesh);

  struct Case {
    float x, y;
    int triangle;
  };
  // Halfway along a quad's width the diagonal is at y = 0, so y = 0.5 falls in the first triangle
  // and y = -0.5 in the second: x = 2, y = -0.5 gives triangle 3.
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
  // From z = 10 the panel at z = 5 is 5 away, inside the limit of 8, so range is not what makes
  // the ray miss.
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
  // The back wall is the third quad, with triangles 4 and 5. The ray at (0, 0) runs exactly
  // through the diagonal between them, and the lower number is expected.
  EXPECT_EQ(hit.triangleIndex, 4);

  mc->SetConvex(true);
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  // The hull closes the gap with a flat front at z = 5. The tolerance is wider than for exact
  // triangles because the hull's surface is padded.
  EXPECT_NEAR(hit.distance, 5, 0.01) << "on the hull across the gap";
  EXPECT_EQ(hit.triangleIndex, -1);
  EXPECT_NEAR(glm::distance(hit.normal, Vector3(0, 0, -1)), 0, 1e-3);

  mc->SetConvex(false);
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_NEAR(hit.distance, 7, 1e-4) << "through the gap again once exact";
  EXPECT_EQ(hit.triangleIndex, 4);
}

// A convex hull with known faces: a 40-sided prism around the x axis (a tyre's shape), as planes
// n.p + w <= 0 in mesh space.
struct Prism {
  static constexpr int kSides = 40;
  static constexpr float kRadius = 0.3f, kHalfWidth = 0.1f;
  // Given vertices but no triangles: the convex collider forms its hull from the points.
  std::shared_ptr<Mesh> mesh = std::make_shared<Mesh>();
  std::vector<Vector4> planes;
  Prism() {
    const float pi = std::acos(-1.0f);
    std::vector<Vector3> v;
    for (int i = 0; i < kSides; ++i) {
      float a = 2 * pi * static_cast<float>(i) / kSides;
      for (float x : {-kHalfWidth, kHalfWidth})
        v.emplace_back(x, kRadius * std::cos(a), kRadius * std::sin(a));
      // The face between two neighbouring corners has its normal halfway between them and lies at
      // radius * cos(pi / 40) from the axis: 0.3 * 0.9969 = 0.2991, slightly nearer than the
      // corners.
      float mid = a + pi / kSides;
      planes.emplace_back(0, std::cos(mid), std::sin(mid), -kRadius * std::cos(pi / kSides));
    }
    planes.emplace_back(1, 0, 0, -kHalfWidth);
    planes.emplace_back(-1, 0, 0, -kHalfWidth);
    mesh->SetVertices(v);
  }
};

// Where a ray enters a convex set of world planes pushed out by pad (negative: pulled in); -1 on a miss.
float Enters(const std::vector<Vector4>& planes, const Ray& ray, float pad, int* face = nullptr) {
  // Clips the ray against one plane after another, keeping the stretch from the latest entry to
  // the earliest exit. enter begins at 0, so only crossings ahead of the origin count as entries;
  // an origin inside the set has none and gets -1, the same as a miss.
  float enter = 0, leave = 1e6f;
  int entering = -1;
  for (size_t i = 0; i < planes.size(); ++i) {
    Vector3 n(planes[i]);
    // outside is how far the origin lies beyond the padded plane, and along is how fast the ray
    // moves outwards. For n = (0, 0, -1), w = 4.5 and a ray from the origin along +z: outside =
    // 4.5, along = -1, so t = 4.5. With a pad of 0.5 it is 4.
    float outside = glm::dot(n, ray.origin) + planes[i].w - pad, along = glm::dot(n, ray.direction);
    // A ray parallel to the plane misses the set if it starts outside, and otherwise this plane
    // sets no limit. Handling it here also keeps the division below away from zero.
    if (along == 0) {
      if (outside > 0) return -1;
      continue;
    }
    float t = -outside / along;
    if (along < 0 && t > enter) {
      enter = t;
      entering = static_cast<int>(i);
    } else if (along > 0 && t < leave) {
      leave = t;
    }
  }
  // When the latest entry lies beyond the earliest exit, the ray is at no point inside all the
  // planes together.
  if (entering < 0 || enter > leave) return -1;
  if (face) *face = entering;
  return enter;
}

TEST(RaycastTest, ConvexHullsAreHitWhereTheRayEntersThemWithTheFaceNormal) {
  Engine engine;
  Prism prism;
  auto* o = SceneObject::Create("tyre");
  const Vector3 position(0.5f, 0.2f, 4), scale(1.5f, 0.8f, 1.2f);
  const Quaternion rotation = glm::angleAxis(0.7f, glm::normalize(Vector3(0.3f, 1, 0.2f)));
  o->transform().SetPosition(position);
  o->transform().SetRotation(rotation);
  o->transform().SetLocalScale(scale);
  auto* mc = o->AddComponent<MeshCollider>();
  mc->SetMesh(prism.mesh);
  mc->SetConvex(true);
  // The faces in world space.
  std::vector<Vector4> world;
  for (const Vector4& p : prism.planes) {
    // Under a non-uniform scale, normals take the inverse scale and must be normalised again,
    // while points are scaled directly. For the +x cap, the point (0.1, 0, 0) ends up 0.15 from
    // the centre through the x scale of 1.5.
    Vector3 n = glm::normalize(rotation * (Vector3(p) / scale));
    Vector3 on = position + rotation * (scale * (Vector3(p) * -p.w));
    world.emplace_back(n, -glm::dot(n, on));
  }
  // Hulls are padded by at most 2 mm; within 5 mm of an edge either face may be the one hit.
  constexpr float kMargin = 0.002f, kClear = 0.005f, kEps = 2e-4f;
  // A fixed seed repeats the same rays in each run, so the index traced for a failure leads back
  // to the same ray.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  int hits = 0, misses = 0;
  for (int i = 0; i < 3000; ++i) {
    // Rays start 3 from the centre, well outside the hull, which reaches less than 0.4. Targets
    // come from a cube of half size 0.55 around it, so some rays hit and some pass by. The way to
    // a target is under 4, inside the range of 10.
    Vector3 from = position + glm::normalize(Vector3(u(rng), u(rng), u(rng))) * 3.0f;
    Ray ray(from, position + Vector3(u(rng), u(rng), u(rng)) * 0.55f - from);
    SCOPED_TRACE(i);
    RaycastHit hit;
    const bool got = Physics::Raycast(ray, 10, LayerMask::Everything, hit);
    int inner = -1, exact = -1, outer = -1;
    // Three answers bracket the real hull: planes pulled in by 5 mm, as they are, and pushed out
    // by 5 mm. Missing the largest must be a miss, entering the smallest must be a hit, and rays
    // in between are not judged.
    const float tInner = Enters(world, ray, -kClear, &inner);
    const float tExact = Enters(world, ray, 0, &exact);
    const float tOuter = Enters(world, ray, kClear, &outer);
    if (tOuter < 0) {
      ++misses;
      EXPECT_FALSE(got) << "a ray that passes the hull by hits it at " << hit.distance;
      continue;
    }
    if (tInner < 0) continue;  // grazing an edge: hit or miss
    ++hits;
    ASSERT_TRUE(got) << "a ray through the hull misses it";
    EXPECT_EQ(hit.collider, mc);
    EXPECT_EQ(hit.triangleIndex, -1);
    // Between the padded surface and the bare one: the near side, never the far side.
    EXPECT_GE(hit.distance, Enters(world, ray, kMargin + kEps) - kEps);
    EXPECT_LE(hit.distance, tExact + kEps);
    EXPECT_NEAR(glm::distance(hit.point, ray.GetPoint(hit.distance)), 0, 1e-3f);
    // Near an edge the bare and padded hulls may be entered through different faces, so the normal
    // is compared only where the three agree. A dot product above 0.9999 allows less than 1
    // degree, while neighbouring sides are 9 degrees apart before scaling.
    if (inner == exact && exact == outer) {
      EXPECT_GT(glm::dot(hit.normal, Vector3(world[static_cast<size_t>(exact)])), 0.9999f);
    }
  }
  // Keeps the loop from passing without having judged much, since grazing rays count towards
  // neither total.
  EXPECT_GT(hits, 500);
  EXPECT_GT(misses, 200);

  // Another collider in front of the hull is hit first, one behind it after the hull.
  const Ray straight(position + Vector3(0, 0, -3), Vector3(0, 0, 1));
  RaycastHit hit;
  // Its near face is 0.5 past the centre, beyond the hull's reach, so the later ray from the
  // centre starts outside this box and can hit it.
  BoxCollider* behind = MakeBox("behind", position + Vector3(0, 0, 1));
  ASSERT_TRUE(Physics::Raycast(straight, 10, LayerMask::Everything, hit));
  EXPECT_EQ(hit.collider, mc);
  EXPECT_GE(hit.distance, Enters(world, straight, kMargin + kEps) - kEps);
  EXPECT_LE(hit.distance, Enters(world, straight, 0) + kEps);
  ASSERT_EQ(Physics::RaycastAll(straight, 10, LayerMask::Everything).size(), 2u);
  // A ray from inside the hull does not hit it, as with the other shapes.
  ASSERT_TRUE(Physics::Raycast(Ray(position, Vector3(0, 0, 1)), 10, LayerMask::Everything, hit));
  EXPECT_EQ(hit.collider, behind);
  BoxCollider* front = MakeBox("front", position + Vector3(0, 0, -1.5f));
  ASSERT_TRUE(Physics::Raycast(straight, 10, LayerMask::Everything, hit));
  EXPECT_EQ(hit.collider, front);
  auto all = Physics::RaycastAll(straight, 10, LayerMask::Everything);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].collider, front);
  EXPECT_EQ(all[1].collider, mc);
  EXPECT_EQ(all[2].collider, behind);
}

TEST(RaycastTest, MeshesOfTheSameContentShareOneBakeWhileTheirCollidersLast) {
  Engine engine;
  PhysicsWorld& world = engine.System<PhysicsWorld>();
  std::vector<Vector3> v;
  std::vector<uint32_t> tris;
  AddQuad(v, tris, -1, 1, 0);
  // A new mesh object each time, as every instance of a model gets.
  auto make = [&](const std::vector<Vector3>& vertices, const std::vector<uint32_t>& triangles) {
    auto mesh = std::make_shared<Mesh>();
    mesh->SetVertices(vertices);
    mesh->SetTriangles(triangles, 0);
    return mesh;
  };
  auto place = [](const char* name, float x, std::shared_ptr<Mesh> mesh, bool convex) {
    auto* o = SceneObject::Create(name);
    o->transform().SetPosition(Vector3(x, 0, 5));
    auto* mc = o->AddComponent<MeshCollider>();
    mc->SetMesh(std::move(mesh));
    mc->SetConvex(convex);
    return mc;
  };
  auto hitAt = [](float x) {
    RaycastHit hit;
    return Physics::Raycast(Ray(Vector3(x, 0.5f, 0), Vector3(0, 0, 1)), 10, LayerMask::Everything, hit)
               ? hit.collider
               : nullptr;
  };
  MeshCollider* a = place("a", 0, make(v, tris), false);
  MeshCollider* b = place("b", 10, make(v, tris), false);
  EXPECT_EQ(hitAt(0), a);
  EXPECT_EQ(hitAt(10), b);
  // meshBakes() is a running total, while bakedMeshCount() falls again as colliders go. Together
  // they tell a shared bake from one made anew.
  EXPECT_EQ(world.meshBakes(), 1);
  EXPECT_EQ(world.bakedMeshCount(), 1);

  struct Case {
    const char* name;
    std::function<std::shared_ptr<Mesh>()> mesh;
    bool convex;
    int64_t bakes;  // made so far, once the collider is in
  };
  std::vector<Vector3> moved = v;
  moved[2].y += 0.001f;
  // Shifting the first triangle's corners round by one keeps its surface and winding, so it is
  // still hit from the front, but the index data differs and needs a bake of its own.
  std::vector<uint32_t> turned = {tris[1], tris[2], tris[0], tris[3], tris[4], tris[5]};
  // Keeps the upper left triangle, which the ray at y = 0.5 still meets.
  std::vector<uint32_t> fewer(tris.begin(), tris.begin() + 3);
  // The totals build on each other, so the order of the cases matters. Triangles and hull are
  // separate bakes of the same content. The six distinct ones are the plain quad, its hull, the
  // quad with a moved vertex, that one's hull, the reordered triangles and the shortened list.
  const Case cases[] = {
      {"the same content again", [&] { return make(v, tris); }, false, 1},
      {"its hull", [&] { return make(v, tris); }, true, 2},
      {"the hull again", [&] { return make(v, tris); }, true, 2},
      {"a vertex moved", [&] { return make(moved, tris); }, false, 3},
      {"the hull with a vertex moved", [&] { return make(moved, tris); }, true, 4},
      {"a triangle's corners in another order", [&] { return make(v, turned); }, false, 5},
      {"a triangle fewer", [&] { return make(v, fewer); }, false, 6},
  };
  // Colliders stand 10 apart and the quads are 2 wide, so each ray can meet only one of them.
  float x = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeshCollider* mc = place(c.name, x, c.mesh(), c.convex);
    EXPECT_EQ(hitAt(x), mc);
    EXPECT_EQ(world.meshBakes(), c.bakes);
    x += 10;
  }
  EXPECT_EQ(world.bakedMeshCount(), 6);

  // A mesh edited in place is baked again when it is given again; the others keep the bake they share.
  auto edited = make(v, tris);
  MeshCollider* c = place("edited", x, edited, false);
  // Before the edit its content equals that of a and b, so placing it adds no bake.
  EXPECT_EQ(world.meshBakes(), 6);
  for (Vector3& p : edited->EditVertices()) p.z = 2;
  c->SetMesh(edited);
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(Ray(Vector3(x, 0.5f, 0), Vector3(0, 0, 1)), 10, LayerMask::Everything, hit));
  EXPECT_NEAR(hit.distance, 7, 1e-4);
  EXPECT_EQ(world.meshBakes(), 7);
  EXPECT_EQ(hitAt(0), a);

  // Bakes go with the last collider that uses them.
  SceneObject::Destroy(&a->sceneObject());
  engine.Step();
  EXPECT_EQ(hitAt(10), b);
  // Still 7: b and others go on using the bake that a had.
  EXPECT_EQ(world.bakedMeshCount(), 7);
  for (const char* name : {"b", "the same content again", "its hull", "the hull again", "a vertex moved",
                           "the hull with a vertex moved", "a triangle's corners in another order",
                           "a triangle fewer", "edited"})
    SceneObject::Destroy(SceneObject::Find(name));
  engine.Step();
  EXPECT_EQ(world.bakedMeshCount(), 0);
  place("again", 0, make(v, tris), false);
  EXPECT_NE(hitAt(0), nullptr);
  // The content was baked before, but that bake went with its last collider, so this makes a new
  // one.
  EXPECT_EQ(world.meshBakes(), 8);
}

TEST(RaycastTest, SeesTransformScaleAndShapeChangesBeforeAnyStep) {
  Engine engine;
  BoxCollider* box = MakeBox("box", Vector3(0, 0, 5));
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(kForward, hit));

  box->transform().SetPosition(Vector3(0, 0, 8));
  ASSERT_TRUE(Physics::Raycast(kForward, hit));
  EXPECT_NEAR(hit.distance, 7.5f, 1e-4);

  // Three deep around z = 8, the box has its near face at 6.5. The shift of its centre below then
  // moves the middle to z = 5 and the face to 3.5.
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
