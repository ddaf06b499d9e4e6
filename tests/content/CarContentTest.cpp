/*
 * Checks generated cars through the two routes that make them: as resources instantiated by a name
 * built from prefix, car name and suffix, and directly through CarGenerator. The specs come mostly
 * from the shared test catalogue, and the measured traits of the generated geometry serve as the
 * yardstick for the instantiated objects. The parameterized tests take one catalogue car at a
 * time; the others look at sharing and release of shapes, winding, per-instance meshes and
 * repeatability. Tests on the ContentTest fixture rely on its registered content and its fresh
 * engine.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ContentFixture.h"
#include "content/CarGenerator.h"
#include "content/CarSubMesh.h"
#include "content/ContentMaterials.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Resources.h"

namespace gm::content::test {
namespace {

// Counts each vertex index once however many triangles reuse it: two triangles sharing an edge
// list six indices but give 4.
int DistinctVertices(const Mesh& mesh, int subMesh) {
  std::set<uint32_t> used(mesh.GetTriangles(subMesh).begin(), mesh.GetTriangles(subMesh).end());
  return static_cast<int>(used.size());
}

// The stage of a world point, as the game sorts body vertices.
int StageOf(const Vector3& w) {
  // Stages run round the car as 0 front left, 1 rear left, 3 rear right, 4 front right, with front
  // at positive z. A point at x = -0.5, z = 1 gives 0. The roof, stage 2, is never returned, so
  // callers test height for it themselves. Points on the centre line count as left.
  if (w.x <= 0) return w.z >= 0 ? 0 : 1;
  return w.z < 0 ? 3 : 4;
}

// The parameter is an index into TestCatalogue().cars, not a car, so a failing case is identified
// by its position in that list.
class CarResourceTest : public ContentTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(CarResourceTest, HasTheStructureTheGameReads) {
  const CarSpec& spec = TestCatalogue().cars[GetParam()];
  SceneObject* car = Resources::Instantiate(CarGenerator::kPrefix + spec.name + CarGenerator::kCarSuffix);
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->Name(), spec.name);
  // The body and four wheel markers make five; fewer would send the marker indexing below out of
  // range.
  ASSERT_GE(car->ChildCount(), 5);

  Transform* body = car->transform().Find("body");
  ASSERT_NE(body, nullptr);
  auto* filter = body->sceneObject().GetComponent<MeshFilter>();
  auto* renderer = body->sceneObject().GetComponent<MeshRenderer>();
  ASSERT_TRUE(filter && renderer && filter->mesh());
  const Mesh& mesh = *filter->mesh();
  // Fatal checks, because the sub-mesh constants index both the triangle lists and the materials
  // from here on.
  ASSERT_EQ(mesh.subMeshCount(), kCarSubMeshCount);
  ASSERT_EQ(static_cast<int>(renderer->materials().size()), kCarSubMeshCount);
  EXPECT_EQ(renderer->materials()[kCarPaint], ContentMaterials::Get(ContentMaterials::Paint));
  EXPECT_EQ(mesh.colors().size(), mesh.vertices().size());
  EXPECT_EQ(mesh.normals().size(), mesh.vertices().size());

  int paint = DistinctVertices(mesh, kCarPaint);
  EXPECT_GE(paint, 5000);
  EXPECT_LE(paint, 40000);
  EXPECT_GT(DistinctVertices(mesh, kCarGlass), 100);
  for (int s : {kCarTrim, kCarChrome, kCarHeadlight, kCarTaillight})
    EXPECT_GT(mesh.GetTriangles(s).size(), 0u) << s;
  // Paint and glass share no vertex: colouring the paint must not bleed into the windows.
  std::set<uint32_t> paintSet(mesh.GetTriangles(kCarPaint).begin(), mesh.GetTriangles(kCarPaint).end());
  for (uint32_t v : mesh.GetTriangles(kCarGlass)) ASSERT_EQ(paintSet.count(v), 0u);

  // The paint covers every corner stage, and the roof when it is painted.
  auto geometry = CarGenerator::Geometry(spec);
  int perStage[5] = {};
  for (uint32_t v : paintSet) {
    const Vector3& w = mesh.vertices()[v];
    ++perStage[StageOf(w)];
    // Roof vertices are counted in addition to their corner, so the four corner counts still add
    // up to the whole paint.
    if (w.y > geometry->traits.roofY) ++perStage[2];
  }
  // An even split would give each corner a quarter; a sixth leaves room for uneven bodies. With
  // 6000 paint vertices, each corner needs more than 1000.
  for (int s : {0, 1, 3, 4}) EXPECT_GT(perStage[s], paint / 6) << "stage " << s;
  if (geometry->traits.roofPaintingAvailable) {
    EXPECT_GT(perStage[2], 100);
  }

  // Wheel markers: the last four children, in wheel-number order, at the arches.
  const int n = car->ChildCount();
  for (int w = 0; w < 4; ++w) {
    // Counts back from the end, so extra children may be added before the markers but not after
    // them.
    Transform& m = car->Child(n - 4 + w)->transform();
    Vector3 p = m.position();
    bool left = p.x<0, front = p.z> 0;
    // Wheel numbers go round the car: 0 front left, 1 rear left, 2 rear right, 3 front right.
    EXPECT_EQ(left, w == 0 || w == 1) << w;
    EXPECT_EQ(front, w == 0 || w == 3) << w;
    EXPECT_NEAR(m.localPosition().y, geometry->traits.wheelRadius, 1e-5f);
    EXPECT_EQ(m.localScale(), Vector3(1, 1, 1));
    EXPECT_LT(std::fabs(p.x), geometry->traits.halfWidth);
    EXPECT_LT(std::fabs(p.z), geometry->traits.length / 2);
    EXPECT_EQ(m.childCount() > 0, !spec.wheelChangeAvailable) << "fixed wheels ride on their markers";
  }
  SceneObject::DestroyImmediate(car);
}

TEST_P(CarResourceTest, FiveViewpointsLookAtTheirStages) {
  const CarSpec& spec = TestCatalogue().cars[GetParam()];
  SceneObject* views = Resources::Instantiate(CarGenerator::kPrefix + spec.name + CarGenerator::kViewsSuffix);
  ASSERT_NE(views, nullptr);
  ASSERT_EQ(views->ChildCount(), 5);
  auto geometry = CarGenerator::Geometry(spec);
  // The aim point lies on the centre line, a little below half the car's height.
  Vector3 centre(0, geometry->traits.height * 0.45f, 0);
  for (int s = 0; s < 5; ++s) {
    Transform& v = views->Child(s)->transform();
    Vector3 toCar = glm::normalize(centre - v.position());
    // Both vectors have unit length, so the dot product is the cosine of the angle between them:
    // 0.85 allows about 32 degrees off the aim point.
    EXPECT_GT(glm::dot(v.forward(), toCar), 0.85f) << "stage " << s;
    if (s == 2) {
      EXPECT_GT(v.position().y, geometry->traits.height + 1);
      // The roof view must look down at more than about 53 degrees below the horizontal.
      EXPECT_LT(v.forward().y, -0.8f);
    } else {
      EXPECT_EQ(StageOf(v.position()), s);
      EXPECT_LT(glm::length(v.position()), 10.0f) << "within the picking ray's reach";
    }
  }
  SceneObject::DestroyImmediate(views);
}

// The end of the range is exclusive, giving indices 0 to 7. It is written by hand, so it has to
// follow the catalogue's size: a car added there stays untested here until the range grows, and a
// removed one leaves an index past the end.
INSTANTIATE_TEST_SUITE_P(AllCars, CarResourceTest, ::testing::Range<size_t>(0, 8));

// A car's generated shape is shared while it is in use (its car and its views) and goes with the engine's
// unused assets once its car is gone, so a long run holds only the shapes of the cars it has about.
TEST_F(ContentTest, ACarShapeIsSharedWhileUsedAndLetGoWithTheUnusedAssets) {
  const CarSpec& spec = TestCatalogue().cars[0];
  // Only a weak reference is kept, since a shared one held by the test would itself keep the shape
  // alive and the expiry check could never pass.
  std::weak_ptr<const CarGeometry> shape = CarGenerator::Geometry(spec);
  EXPECT_EQ(CarGenerator::Geometry(spec), shape.lock()) << "made again while the engine holds it";
  SceneObject* car = Resources::Instantiate(CarGenerator::kPrefix + spec.name + CarGenerator::kCarSuffix);
  SceneObject* views = Resources::Instantiate(CarGenerator::kPrefix + spec.name + CarGenerator::kViewsSuffix);
  ASSERT_TRUE(car && views);
  EXPECT_FALSE(shape.expired());
  // Both users have to go before the unload, as the views share the shape with the car.
  SceneObject::DestroyImmediate(car);
  SceneObject::DestroyImmediate(views);
  AsyncOperation release = Resources::UnloadUnusedAssets();
  // The release is an asynchronous operation that may need frames to finish, so the engine is
  // stepped, at most three times.
  for (int i = 0; i < 3 && !release.isDone(); ++i) engine->Step();
  ASSERT_TRUE(release.isDone());
  EXPECT_TRUE(shape.expired()) << "the sold car's shape stays in memory";
  // Made anew, the same shape.
  EXPECT_EQ(CarGenerator::Geometry(spec)->Hash(), CarGenerator::Generate(spec).Hash());
}

TEST_F(ContentTest, EveryCarBodyIsClosedAndFacesOutwards) {
  for (const CarSpec& spec : TestCatalogue().cars) {
    auto g = CarGenerator::Geometry(spec);
    double volume = 0;
    size_t agree = 0, total = 0;
    for (const auto& tris : g->subMeshes)
      for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const Vector3 &a = g->vertices[tris[i]], &b = g->vertices[tris[i + 1]], &c = g->vertices[tris[i + 2]];
        // Adds the signed volume of the tetrahedron from the origin to the triangle; over a
        // closed, outward-wound surface these sum to the enclosed volume. The corners (1,0,0),
        // (0,1,0), (0,0,1) contribute 1/6, and the reverse winding -1/6.
        volume += glm::dot(a, glm::cross(b, c)) / 6;
        Vector3 face = glm::cross(b - a, c - a);
        // A triangle without area has no direction to compare, so it is left out of the total as
        // well.
        if (glm::length(face) < 1e-9f) continue;
        ++total;
        // The sign alone matters, so the three vertex normals are summed without averaging.
        if (glm::dot(face, g->normals[tris[i]] + g->normals[tris[i + 1]] + g->normals[tris[i + 2]]) > 0)
          ++agree;
      }
    // A car occupies a few cubic metres; a wrongly wound part would subtract its volume.
    EXPECT_GT(volume, 3.0) << spec.name;
    EXPECT_GT(static_cast<double>(agree), 0.99 * static_cast<double>(total)) << spec.name;
  }
}

TEST_F(ContentTest, DecoratorSeesTheInactiveCarAndEachInstanceOwnsItsMesh) {
  const CarSpec& spec = TestCatalogue().cars[0];
  CarParts seen;
  // Starts as true so that a decorator that is never called fails the check below.
  bool wasActive = true;
  SceneObject* a = CarGenerator::BuildCar(spec, nullptr, [&](const CarParts& p) {
    seen = p;
    wasActive = p.root->activeSelf();
  });
  EXPECT_FALSE(wasActive);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_EQ(seen.root, a);
  EXPECT_EQ(seen.body, a->transform().Find("body"));
  EXPECT_EQ(seen.bodyRenderer, seen.body->sceneObject().GetComponent<MeshRenderer>());
  for (int w = 0; w < 4; ++w)
    EXPECT_EQ(seen.wheelMarkers[w], &a->Child(a->ChildCount() - 4 + w)->transform());
  EXPECT_EQ(seen.paintMaterial, seen.bodyRenderer->materials()[0]);

  SceneObject* b = CarGenerator::BuildCar(spec);
  auto meshA = a->transform().Find("body")->sceneObject().GetComponent<MeshFilter>()->mesh();
  auto meshB = b->transform().Find("body")->sceneObject().GetComponent<MeshFilter>()->mesh();
  EXPECT_NE(meshA, meshB) << "the game reshapes a car's mesh; the next car must start pristine";
  // Moves one vertex of the first car's mesh; different pointers alone would not show that the
  // vertex data is separate too.
  meshA->EditVertices()[0] += Vector3(1, 0, 0);
  EXPECT_NE(meshA->vertices()[0], meshB->vertices()[0]);
  EXPECT_EQ(seen.paintMaterial,
            b->transform().Find("body")->sceneObject().GetComponent<MeshRenderer>()->material())
      << "one paint material for all cars";
}

TEST_F(ContentTest, GenerationIsDeterministicAndStylesDiffer) {
  std::set<uint64_t> hashes;
  std::vector<CarTraits> traits;
  for (int s = 0; s < kBodyStyleCount; ++s) {
    CarSpec spec;
    // The same name for every style, so that differing hashes can come only from the style.
    spec.name = "same_name";
    spec.style = static_cast<BodyStyle>(s);
    CarGeometry first = CarGenerator::Generate(spec), second = CarGenerator::Generate(spec);
    EXPECT_EQ(first.Hash(), second.Hash()) << BodyStyleName(spec.style);
    hashes.insert(first.Hash());
    traits.push_back(first.traits);
  }
  // A set drops duplicates, so a full count means no two styles share a hash.
  EXPECT_EQ(hashes.size(), static_cast<size_t>(kBodyStyleCount));
  // Every two styles differ visibly in length, height or width.
  for (size_t i = 0; i < traits.size(); ++i)
    for (size_t j = i + 1; j < traits.size(); ++j) {
      // Takes the largest of the three differences, so one clearly different dimension is enough.
      float d = std::max({std::fabs(traits[i].length - traits[j].length),
                          std::fabs(traits[i].height - traits[j].height),
                          std::fabs(traits[i].halfWidth - traits[j].halfWidth)});
      EXPECT_GT(d, 0.05f) << i << " vs " << j;
    }
  // Two cars of one style get different proportions from their names, unless a variant is given.
  CarSpec a, b;
  a.name = "first";
  b.name = "second";
  EXPECT_NE(CarGenerator::Generate(a).Hash(), CarGenerator::Generate(b).Hash());
  // Equal variants override the names, which still differ here, so the two shapes must now match.
  a.variant = b.variant = 7;
  EXPECT_EQ(CarGenerator::Generate(a).Hash(), CarGenerator::Generate(b).Hash());
}

TEST(BodyStyleTest, NamesRoundTripAndUnknownNamesAreRefused) {
  for (int s = 0; s < kBodyStyleCount; ++s) {
    BodyStyle parsed = BodyStyle::Van;
    ASSERT_TRUE(ParseBodyStyle(BodyStyleName(static_cast<BodyStyle>(s)), parsed));
    EXPECT_EQ(parsed, static_cast<BodyStyle>(s));
  }
  BodyStyle out = BodyStyle::Pickup;
  // Empty, wrong case, unknown word and trailing space: matching is exact, and a refusal leaves
  // the output as it was.
  for (const char* bad : {"", "Coupe", "truck", "coupe "}) {
    EXPECT_FALSE(ParseBodyStyle(bad, out)) << bad;
    EXPECT_EQ(out, BodyStyle::Pickup);
  }
}

}  // namespace
}  // namespace gm::content::test
