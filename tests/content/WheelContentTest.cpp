/*
 * Checks the generated wheels, screws, brake and their materials, both as raw meshes and as
 * prefabs loaded by path. Two helpers reduce a mesh to one number: a signed volume that shows
 * which way its faces point, and a digest that tells rim shapes apart. The wheel test collects one
 * digest per wheel id and compares the count with the catalogue at the end, so its last check
 * depends on the whole loop.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ContentFixture.h"
#include "content/ContentMaterials.h"
#include "content/WheelGenerator.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Resources.h"

namespace gm::content::test {
namespace {

uint64_t MeshDigest(const Mesh& m) {
  uint64_t h = 1469598103934665603ull;
  // Coordinates are rounded to 0.0001 before hashing, so 0.12344 enters as 1234 and smaller
  // differences vanish. Vertex order matters, while triangles and colours play no part.
  for (const Vector3& v : m.vertices())
    for (float f : {v.x, v.y, v.z}) h = (h ^ static_cast<uint64_t>(std::lround(f * 1e4f))) * 1099511628211ull;
  return h;
}

// Six times the enclosed volume: positive when every closed part faces outwards.
double Volume6(const Mesh& m) {
  double v = 0;
  for (int s = 0; s < m.subMeshCount(); ++s) {
    const auto& t = m.GetTriangles(s);
    // Each triangle forms a tetrahedron with the origin, and the triple product is six times its
    // signed volume. For a closed mesh the parts outside cancel, so the origin may lie anywhere.
    // Writing the bound as i + 2 keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 2 < t.size(); i += 3)
      v += glm::dot(m.vertices()[t[i]], glm::cross(m.vertices()[t[i + 1]], m.vertices()[t[i + 2]]));
  }
  return v;
}

TEST_F(ContentTest, WheelPartsFaceOutwards) {
  for (int id = 0; id < TestCatalogue().wheelCount; ++id) {
    WheelDesign d = WheelDesign::For(id);
    EXPECT_GT(Volume6(*WheelGenerator::TireMesh(d)), 0) << id;
    EXPECT_GT(Volume6(*WheelGenerator::RimMesh(d)), 0) << id;
  }
  EXPECT_GT(Volume6(*WheelGenerator::ScrewMesh()), 0);
  EXPECT_GT(Volume6(*WheelGenerator::BrakeMesh()), 0);
}

TEST_F(ContentTest, EveryWheelHasTyreRimAndScrewsWithBodies) {
  std::set<uint64_t> rims;
  for (int id = 0; id < TestCatalogue().wheelCount; ++id) {
    SceneObject* wheel = Resources::Instantiate(WheelGenerator::WheelPath(id));
    ASSERT_NE(wheel, nullptr) << id;
    // Tyre and rim come first, then at least five screws, which makes seven.
    ASSERT_GE(wheel->ChildCount(), 7) << id;
    SceneObject* tire = wheel->Child(0);
    SceneObject* rim = wheel->Child(1);
    EXPECT_EQ(tire->Name(), "tire");
    EXPECT_EQ(rim->Name(), "rim");
    for (SceneObject* part : {tire, rim}) {
      auto* collider = part->GetComponent<MeshCollider>();
      ASSERT_NE(collider, nullptr) << part->Name();
      EXPECT_EQ(collider->mesh(), part->GetComponent<MeshFilter>()->mesh());
      EXPECT_NE(part->GetComponent<MeshRenderer>(), nullptr);
    }
    // A unit wheel: the tyre's outline is one across, the rim sits inside it.
    Bounds tb = tire->GetComponent<MeshFilter>()->mesh()->bounds();
    Bounds rb = rim->GetComponent<MeshFilter>()->mesh()->bounds();
    EXPECT_NEAR(tb.size().y, 1.0f, 0.01f);
    EXPECT_LT(rb.size().y, tb.size().y);
    rims.insert(MeshDigest(*rim->GetComponent<MeshFilter>()->mesh()));

    int screws = 0;
    for (int i = 2; i < wheel->ChildCount(); ++i) {
      SceneObject* s = wheel->Child(i);
      // A search limited to position 0 is a prefix test, so screws may carry a suffix, and other
      // children are passed over.
      if (s->Name().rfind(WheelGenerator::kScrewName, 0) != 0) continue;
      ++screws;
      auto* body = s->GetComponent<Rigidbody>();
      ASSERT_NE(body, nullptr);
      EXPECT_TRUE(body->isKinematic()) << "screws hold until the drill lets them go";
      EXPECT_NE(s->GetComponent<Collider>(), nullptr);
      Vector3 p = s->transform().localPosition();
      EXPECT_LT(p.x, 0) << "on the outer face";
      // The axle runs along x, so y and z give the distance from it, which must stay within the
      // rim's radius.
      EXPECT_LT(std::hypot(p.y, p.z), rb.size().y / 2);
    }
    EXPECT_GE(screws, 5) << id;
    SceneObject::DestroyImmediate(wheel);
  }
  EXPECT_EQ(rims.size(), static_cast<size_t>(TestCatalogue().wheelCount)) << "each rim model looks different";
}

TEST_F(ContentTest, BrakeAndDirtyMaterialsLoad) {
  SceneObject* brake = Resources::Instantiate(WheelGenerator::kBrakePath);
  ASSERT_NE(brake, nullptr);
  auto* filter = brake->GetComponent<MeshFilter>();
  ASSERT_TRUE(filter && filter->mesh());
  EXPECT_EQ(filter->mesh()->subMeshCount(), 2);
  // Sizes are in wheel units, where the tyre is 1 across.
  EXPECT_LT(filter->mesh()->bounds().size().y, 0.7f) << "the disc fits inside the smallest rim";
  for (const char* path : {ContentMaterials::TireDirty, ContentMaterials::RimDirty}) {
    auto m = Resources::Load<Material>(path);
    ASSERT_NE(m, nullptr) << path;
    EXPECT_NE(m, ContentMaterials::Get(ContentMaterials::Tire));
  }
  EXPECT_NE(ContentMaterials::Get(ContentMaterials::RimPath(0))->color(),
            ContentMaterials::Get(ContentMaterials::RimPath(2))->color());
}

}  // namespace
}  // namespace gm::content::test
