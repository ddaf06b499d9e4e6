#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <cstring>
#include "CarTestKit.h"
#include "GameFixture.h"
#include "content/ContentMaterials.h"
#include "content/WheelGenerator.h"
#include "game/core/Control.h"
#include "game/core/Layers.h"
#include "game/core/Manager.h"
#include "game/core/Painter.h"
#include "game/core/Parameter.h"
#include "game/core/PositionGroups.h"
#include "game/core/RepairableObject.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Vectors.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Resources.h"

namespace Gearmend::test {
namespace {

class CarTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    GameFixture::SetUpTestSuite();
    gm::content::ContentMaterials::Register(2);
    gm::content::WheelGenerator::Register(2);
  }
  void SetUp() override {
    GameFixture::SetUp();
    // A rust tint is seen-through: its alpha passes neither the polishing nor the painting measure.
    config->rustColors = {gm::Color(0.48f, 0.25f, 0.11f, 0.25f)};
    StartManager();
  }
  // Paints or unpaints every vertex of the painting lists; v decides per vertex.
  template <class F>
  static void SetAlpha(RepairableObject& car, F alphaOf) {
    for (size_t m = 0; m < car.meshes.size(); ++m) {
      MeshContainer& mesh = car.meshes[m];
      for (int v = 0; v < mesh.VertexCount(); ++v) mesh.colors[static_cast<size_t>(v)].a = alphaOf(mesh, v);
    }
    car.RecountMeshes();
  }
  static void Polish(RepairableObject& car) {
    for (MeshContainer& m : car.meshes) {
      m.vertices = m.defaultVertices;
      m.normals = m.defaultNormals;
    }
    car.RecountMeshes();
  }
};

// ---- stage classification ----

TEST(CarStages, CornerStagesSplitAtTheAxesWithZeroOnTheLeftFront) {
  struct Case {
    gm::Vector3 w;
    int stage;
  } cases[] = {{{0, 0, 0}, 0},       {{-1, 2, 1}, 0},      {{0, 0, -0.001f}, 1}, {{-1, 0, -1}, 1},
               {{0.001f, 0, -1}, 3}, {{1, 0, -0.001f}, 3}, {{0.001f, 0, 0}, 4},  {{1, 0, 1}, 4}};
  for (const Case& c : cases) EXPECT_EQ(MeshContainer::CornerStage(c.w), c.stage) << c.w.x << "," << c.w.z;
}

TEST_F(CarTest, EveryVertexIsInItsCornerListAndAboveTheRoofHeightAlsoInTheRoofList) {
  for (bool polishOnly : {false, true}) {
    SCOPED_TRACE(polishOnly);
    TestCar spec;
    spec.polishOnlyPaintableMesh = polishOnly;
    RepairableObject* car = BuildTestCar(spec);
    ASSERT_EQ(car->meshes.size(), 1u);
    const MeshContainer& m = car->meshes[0];
    std::set<int> subMesh(m.triangles.begin(), m.triangles.end());
    for (int state = 0; state < 2; ++state) {
      const auto& lists = m.states[static_cast<size_t>(state)].indexes;
      std::set<int> listed;
      for (int j = 0; j < 5; ++j) {
        std::set<int> once(lists[static_cast<size_t>(j)].begin(), lists[static_cast<size_t>(j)].end());
        EXPECT_EQ(once.size(), lists[static_cast<size_t>(j)].size()) << "list " << j << " repeats a vertex";
        for (int v : lists[static_cast<size_t>(j)]) {
          const gm::Vector3& w = m.worldVertices[static_cast<size_t>(v)];
          if (j == 2)
            EXPECT_GT(w.y, spec.roofY);
          else
            EXPECT_EQ(MeshContainer::CornerStage(w), j);
          if (j != 2) listed.insert(v);
        }
      }
      // Polishing covers the whole mesh unless only the paintable sub-mesh takes part; painting covers
      // the paintable sub-mesh.
      std::set<int> expected = subMesh;
      if (state == 0 && !polishOnly)
        for (int v = 0; v < m.VertexCount(); ++v) expected.insert(v);
      EXPECT_EQ(listed, expected);
      size_t roof = 0;
      for (int v : expected) roof += m.worldVertices[static_cast<size_t>(v)].y > spec.roofY ? 1 : 0;
      EXPECT_EQ(lists[2].size(), roof);
      EXPECT_GT(roof, 0u);
    }
  }
}

// The grid finds exactly the vertices that testing every vertex finds, wherever the sphere lies.
TEST_F(CarTest, SelectionThroughTheGridEqualsTestingEveryVertex) {
  // A box whose sides are whole cells (vertices on cell borders) and one whose sides are not.
  for (const gm::Vector3 half : {gm::Vector3(0.9f, 0.6f, 2.0f), gm::Vector3(0.913f, 0.617f, 2.03f)}) {
    SCOPED_TRACE(half.y);
    TestCar spec;
    spec.half = half;
    spec.cells = 24;
    RepairableObject* car = BuildTestCar(spec);
    const MeshContainer& m = car->meshes[0];
    gm::Random::InitState(5);
    std::vector<std::pair<gm::Vector3, float>> queries = {
        {{0, 0.8f, 0}, 10.0f}, {{-0.9f, 0.2f, -2}, 0.35f}, {{5, 5, 5}, 0.5f},   {{0.9f, 1.4f, 2}, 0.0f},
        {{0, 0.8f, 0}, -0.5f}, {{-0.9f, 0.8f, 0.5f}, NAN}, {{NAN, 0, 0}, 1.0f}, {{-3, 0.8f, 0}, 2.1f}};
    for (int i = 0; i < 300; ++i)
      queries.push_back({gm::Vector3(gm::Random::Range(-1.5f, 1.5f), gm::Random::Range(-0.2f, 1.8f),
                                     gm::Random::Range(-2.5f, 2.5f)),
                         gm::Random::Range(0.0f, 0.8f)});
    // Exactly on vertices and at exactly a vertex's distance.
    queries.push_back({m.worldVertices[17], 0.0f});
    queries.push_back({m.worldVertices[40], gm::Vectors::Distance(m.worldVertices[40], m.worldVertices[41])});
    // On the outermost vertices, which lie in the grid's last and first cells of each axis.
    for (int axis = 0; axis < 3; ++axis) {
      auto less = [axis](const gm::Vector3& a, const gm::Vector3& b) { return a[axis] < b[axis]; };
      auto [low, high] = std::minmax_element(m.worldVertices.begin(), m.worldVertices.end(), less);
      queries.push_back({*low, 0.0f});
      queries.push_back({*high, 0.0f});
    }
    size_t found = 0;
    for (const auto& [center, radius] : queries) {
      std::vector<int> grid, scan;
      m.Select(center, radius, grid);
      m.SelectByScan(center, radius, scan);
      std::sort(grid.begin(), grid.end());
      ASSERT_EQ(grid, scan) << center.x << "," << center.y << "," << center.z << " r " << radius;
      found += scan.size();
    }
    EXPECT_GT(found, 1000u);
  }
}

// ---- rusting ----

TEST(PositionGroupsTest, TheHashedGroupingEqualsTheLinearSearch) {
  gm::Random::InitState(11);
  std::vector<gm::Vector3> points;
  for (int i = 0; i < 600; ++i) {
    gm::Vector3 p(gm::Random::Range(-1.0f, 1.0f), gm::Random::Range(-1.0f, 1.0f),
                  gm::Random::Range(-1.0f, 1.0f));
    p = glm::round(p * 20.0f) / 20.0f;  // many points on a coarse lattice: exact and near copies
    points.push_back(p);
    points.push_back(p + gm::Vector3(gm::Random::Range(-0.012f, 0.012f), 0, 0));
  }
  // Near the tolerance on both sides, chains whose ends are further apart than it, and no finite position.
  points.insert(points.end(), {{5, 5, 5},
                               {5.0099f, 5, 5},
                               {5.0101f, 5, 5},
                               {6, 6, 6},
                               {6.006f, 6, 6},
                               {6.012f, 6, 6},
                               {6.018f, 6, 6},
                               {NAN, 0, 0},
                               {NAN, 0, 0},
                               {INFINITY, 0, 0}});
  std::vector<int> order(points.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>((i * 7919) % order.size());
  PositionGroups fast = PositionGroups::Build(points, order);
  PositionGroups plain = PositionGroups::BuildLinear(points, order);
  ASSERT_EQ(fast.members, plain.members);
  ASSERT_EQ(fast.keys.size(), plain.keys.size());
  for (size_t k = 0; k < fast.keys.size(); ++k)
    EXPECT_TRUE(std::memcmp(&fast.keys[k], &plain.keys[k], sizeof(gm::Vector3)) == 0) << k;
  EXPECT_LT(fast.keys.size(), points.size() * 3 / 4);  // the lattice really made groups
}

TEST_F(CarTest, FullRustingDentsSharedPositionsTogetherAndTintsEveryVertex) {
  RepairableObject* car = BuildTestCar(TestCar{});
  const MeshContainer& m = car->meshes[0];
  const gm::Color tint = config->rustColors[0];
  int shared = 0;
  for (int a = 0; a < m.VertexCount(); ++a) {
    size_t i = static_cast<size_t>(a);
    EXPECT_EQ(m.colors[i], tint);
    gm::Vector3 d = m.vertices[i] - m.defaultVertices[i];
    EXPECT_LE(std::max({std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)}), car->distortion + 1e-6f);
    EXPECT_LE(glm::length(m.normals[i]), car->distortion + 1e-6f);
    for (int b = a + 1; b < m.VertexCount(); ++b)
      if (m.defaultVertices[i] == m.defaultVertices[static_cast<size_t>(b)]) {
        ++shared;
        EXPECT_EQ(m.vertices[i], m.vertices[static_cast<size_t>(b)]) << a << " and " << b << " tore apart";
      }
  }
  EXPECT_GT(shared, 100);  // the box's edges and corners
  // The mesh draws what the car keeps.
  EXPECT_EQ(m.mesh->vertices(), m.vertices);
  EXPECT_EQ(m.mesh->colors(), m.colors);
}

TEST_F(CarTest, PartialRustingLeavesTheRestAuthoredAndDentsEachVertexOnce) {
  TestCar spec;
  spec.polishOnlyPaintableMesh = true;
  RepairableObject* car = BuildTestCar(spec);
  const MeshContainer& m = car->meshes[0];
  std::set<int> subMesh(m.triangles.begin(), m.triangles.end());
  double ratio = 0;
  for (int v = 0; v < m.VertexCount(); ++v) {
    size_t i = static_cast<size_t>(v);
    if (!subMesh.count(v)) {
      EXPECT_EQ(m.vertices[i], m.defaultVertices[i]);
      EXPECT_EQ(m.normals[i], m.defaultNormals[i]);
      EXPECT_EQ(m.colors[i], gm::Color(0, 0, 0, 0));
      continue;
    }
    EXPECT_EQ(m.colors[i], config->rustColors[0]);
    ratio += glm::length(m.normals[i]) / glm::length(m.defaultNormals[i]);
  }
  // One factor from [-d, d] per vertex averages d / 2 in size; one per triangle would be a product of
  // up to six such factors, far smaller.
  ratio /= static_cast<double>(subMesh.size());
  EXPECT_GT(ratio, car->distortion * 0.35);
  EXPECT_LT(ratio, car->distortion * 0.65);
}

// ---- precision ----

TEST_F(CarTest, TheRoofListCountsForItsStageButNotForThePhaseOrTheCar) {
  RepairableObject* car = BuildTestCar(TestCar{});
  Manager::SetPhase(1);
  SetAlpha(*car, [](const MeshContainer& m, int v) { return m.IsRoof(v) ? 1.0f : 0.0f; });
  const MeshContainer& m = car->meshes[0];
  const auto& lists = m.states[1].indexes;
  size_t corners = 0;
  for (int j : {0, 1, 3, 4}) corners += lists[static_cast<size_t>(j)].size();
  car->UpdatePrecision();
  EXPECT_FLOAT_EQ(car->PhasePrecision, static_cast<float>(lists[2].size()) / static_cast<float>(corners));
  Manager::SetStage(2);
  EXPECT_FLOAT_EQ(car->StagePrecision, 1.0f);
  Manager::SetStage(0);
  size_t roofInFront = 0;
  for (int v : lists[0]) roofInFront += m.IsRoof(v) ? 1 : 0;
  EXPECT_FLOAT_EQ(car->StagePrecision, static_cast<float>(roofInFront) / static_cast<float>(lists[0].size()));
  // Overall: every vertex's position and every corner entry's colour; the roof entries add nothing more.
  Polish(*car);
  float expected =
      static_cast<float>(m.VertexCount() + lists[2].size()) / static_cast<float>(m.VertexCount() + corners);
  EXPECT_FLOAT_EQ(car->Precision(), expected);
}

// The counts kept up to date vertex by vertex give the same precisions as recounting every list.
TEST_F(CarTest, IncrementalCountsMatchRecountingEveryList) {
  TestCar spec;
  spec.polishOnlyPaintableMesh = true;
  RepairableObject* car = BuildTestCar(spec);
  MeshContainer& m = car->meshes[0];
  gm::Random::InitState(3);
  for (int round = 0; round < 20; ++round) {
    for (int k = 0; k < 40; ++k) {
      int v = gm::Random::Range(0, m.VertexCount());
      size_t i = static_cast<size_t>(v);
      float r = gm::Random::value();
      if (r < 0.4f)
        m.vertices[i] = m.defaultVertices[i] + gm::Vector3(gm::Random::Range(0.0f, 0.005f), 0, 0);
      else if (r < 0.7f)
        m.colors[i].a = gm::Random::value();
      else
        m.colors[i].a = 0.9f + (gm::Random::value() < 0.5f ? 0 : 1e-6f);
      car->VertexChanged(0, v);
    }
    for (int phase = 0; phase < 2; ++phase) {
      Manager::SetPhase(phase);
      for (int stage = 0; stage < 5; ++stage) {
        if (phase == 1 && stage == 2) continue;
        Manager::SetStage(stage);
        car->UpdatePrecision();
        float phasePrecision = car->PhasePrecision, stagePrecision = car->StagePrecision;
        float precision = car->Precision();
        car->SetStraightforward(true);
        car->UpdatePrecision();
        EXPECT_EQ(car->PhasePrecision, phasePrecision);
        EXPECT_EQ(car->StagePrecision, stagePrecision);
        EXPECT_EQ(car->Precision(), precision);
        car->SetStraightforward(false);
      }
    }
  }
}

TEST_F(CarTest, TheStageThresholdRisesWithUpgradesUpToNinetyFivePercent) {
  RepairableObject* car = BuildTestCar(TestCar{});
  struct Case {
    int phase, stage;
    float factor, overrided, threshold;
  } cases[] = {
      {0, 0, 1.0f, 0, 0.75f},    {0, 0, 1.2f, 0, 0.75f * 1.066f},
      {0, 4, 1.0f, 0, 0.9f},     {1, 1, 1.5f, 0, 0.7875f * 1.165f},
      {0, 4, 1.0f, 0.9f, 0.95f}, {0, 0, 1.2f, 0.9f, 0.95f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "phase " << c.phase << " stage " << c.stage << " factor " << c.factor);
    Manager::SetPhase(c.phase);
    Manager::SetStage(c.stage);
    (c.phase == 0 ? Manager::Polishing() : Manager::Painting()).SetFactor(c.factor);
    car->overridedMinStagePrecision = c.overrided;
    EXPECT_NEAR(car->StageThreshold(), c.threshold, 1e-6f);
    EXPECT_EQ(car->IsMinStagePrecisionOverrided(), c.overrided > 0);
  }
  Manager::Polishing().SetFactor(1.2f);
  Manager::SetPhase(0);
  Manager::SetStage(0);
  car->overridedMinStagePrecision = 0;
  EXPECT_NEAR(car->StageThreshold(), 0.7995f, 1e-6f);
}

TEST_F(CarTest, AStageIsDoneOnlyAfterFourSecondsAndThePhaseWhenAllAre) {
  RepairableObject* car = BuildTestCar(TestCar{});
  // Polished colours everywhere: every stage is covered.
  SetAlpha(*car, [](const MeshContainer&, int) { return 0.5f; });
  int completions = 0;
  Manager::OnPhaseComplete.Subscribe([&](int) { ++completions; });
  Manager::SetStage(0);
  Frames(239);  // 3.98 s
  car->CheckState();
  EXPECT_EQ(Manager::Stage(), 0);
  EXPECT_FLOAT_EQ(car->StagePrecision, 1.0f);
  Frames(2);
  car->CheckState();
  EXPECT_TRUE(car->IsStageDone(0, 0));
  EXPECT_EQ(Manager::Stage(), 1);
  // The next stage starts its own four seconds.
  car->CheckState();
  EXPECT_EQ(Manager::Stage(), 1);
  for (int stage = 1; stage < 5; ++stage) {
    Frames(245);
    car->CheckState();
  }
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(Manager::Stage(), 0);  // past the last stage it wraps
  for (int s = 0; s < 5; ++s) EXPECT_TRUE(car->IsStageDone(0, s));
  EXPECT_FALSE(car->IsStageDone(1, 0));
  // A fixing pass advances nothing by itself.
  Manager::SetPhase(1);
  SetAlpha(*car, [](const MeshContainer&, int) { return 1.0f; });
  Manager::Fixing = true;
  Frames(245);
  car->CheckState();
  EXPECT_FALSE(car->IsStageDone(1, 0));
  EXPECT_FLOAT_EQ(car->StagePrecision, 1.0f);
}

TEST_F(CarTest, AnEmptyStageCountsAsCoveredAndIsDoneOnTheFirstCheckAfterFourSeconds) {
  TestCar left;
  left.center = gm::Vector3(-1.0f, 0.8f, 0);  // the body lies wholly at x <= 0: stages 3 and 4 are empty
  RepairableObject* car = BuildTestCar(left);
  EXPECT_TRUE(car->meshes[0].states[0].indexes[3].empty());
  Manager::SetStage(3);
  car->UpdatePrecision();
  EXPECT_FLOAT_EQ(car->StagePrecision, 1.0f);
  Frames(200);
  car->CheckState();
  EXPECT_FALSE(car->IsStageDone(0, 3));
  Frames(45);
  car->CheckState();
  EXPECT_TRUE(car->IsStageDone(0, 3));
  EXPECT_EQ(Manager::Stage(), 4);
}

TEST_F(CarTest, PaintingWithoutTheRoofSkipsStageTwo) {
  TestCar soft;
  soft.roofPaintingAvailable = false;
  RepairableObject* car = BuildTestCar(soft);
  Manager::SetPhase(1);
  SetAlpha(*car, [](const MeshContainer&, int) { return 1.0f; });
  int completions = 0;
  Manager::OnPhaseComplete.Subscribe([&](int) { ++completions; });
  Manager::SetStage(1);
  Frames(245);
  car->CheckState();
  EXPECT_EQ(Manager::Stage(), 3);
  for (int stage : {0, 3, 4}) {
    Manager::SetStage(stage);
    Frames(245);
    car->CheckState();
  }
  EXPECT_FALSE(car->IsStageDone(1, 2));
  EXPECT_EQ(completions, 1);
}

// ---- missed spots ----

TEST_F(CarTest, AtMostThreeMissedSpotsAreFoundApartAndMadePlainlyVisible) {
  RepairableObject* car = BuildTestCar(TestCar{});
  MeshContainer& m = car->meshes[0];
  car->UpdateInaccuracies();
  ASSERT_EQ(car->inaccuracies.size(), 3u);
  for (size_t a = 0; a < 3; ++a)
    for (size_t b = a + 1; b < 3; ++b)
      EXPECT_GE(gm::Vectors::Distance(car->inaccuracies[a], car->inaccuracies[b]), 0.35f);
  int visible = 0;
  for (int v = 0; v < m.VertexCount(); ++v) {
    size_t i = static_cast<size_t>(v);
    if (std::find(car->inaccuracies.begin(), car->inaccuracies.end(), m.worldVertices[i]) ==
        car->inaccuracies.end())
      continue;
    if (m.normals[i] != -m.defaultNormals[i]) continue;  // a copy at the same place that was not chosen
    ++visible;
    EXPECT_NEAR(m.Offset(v), 2 * car->distortion, 1e-5f);
    EXPECT_EQ(m.colors[i], Painter::BaseColor);
    EXPECT_EQ(m.mesh->vertices()[i], m.vertices[i]);
    EXPECT_EQ(m.mesh->colors()[i], Painter::BaseColor);
  }
  EXPECT_EQ(visible, 3);

  // On a finished car only what is left undone is reported: here two painted-over patches far apart, each
  // needing polish only.
  Polish(*car);
  SetAlpha(*car, [](const MeshContainer&, int) { return 1.0f; });
  const auto& front = m.states[1].indexes[0];
  const auto& back = m.states[1].indexes[3];
  std::vector<int> undone = {front.front(), back.back()};
  for (int v : undone) m.vertices[static_cast<size_t>(v)] += gm::Vector3(0, 0.01f, 0);
  car->RecountMeshes();
  car->UpdateInaccuracies();
  ASSERT_EQ(car->inaccuracies.size(), 2u);
  EXPECT_EQ(car->inaccuracies[0], m.worldVertices[static_cast<size_t>(undone[0])]);
  EXPECT_EQ(car->inaccuracies[1], m.worldVertices[static_cast<size_t>(undone[1])]);
  const size_t i = static_cast<size_t>(undone[0]);
  EXPECT_NEAR(m.vertices[i].y - m.defaultVertices[i].y, 2 * car->distortion, 1e-5f);
  EXPECT_FLOAT_EQ(m.colors[i].a, 1.0f);  // painted, so the colour stays
  Polish(*car);
  car->UpdateInaccuracies();
  EXPECT_TRUE(car->inaccuracies.empty());
}

// ---- wheels ----

TEST_F(CarTest, WornWheelsAndBrakesAreFittedAtTheMarkers) {
  Manager::DrillUnlocked().SetValue(true);
  TestCar spec;
  spec.wheelChangeAvailable = true;
  RepairableObject* car = BuildTestCar(spec);
  auto tire = gm::Resources::Load<gm::Material>(RepairableObject::TireMaterialPath);
  auto rim = gm::Resources::Load<gm::Material>(RepairableObject::RimMaterialPath);
  ASSERT_TRUE(tire && rim);
  gm::SceneObject& root = car->sceneObject();
  for (int w = 0; w < 4; ++w) {
    SCOPED_TRACE(w);
    const Wheel& wheel = car->wheels[static_cast<size_t>(w)];
    gm::Vector3 p = car->wheelPositions[static_cast<size_t>(w)];
    EXPECT_EQ(p.x < 0, w < 2);
    EXPECT_EQ(p.z > 0, w == 0 || w == 3);
    ASSERT_TRUE(wheel.transform);
    EXPECT_EQ(wheel.transform->position(), p);
    EXPECT_FLOAT_EQ(wheel.scale, 2 * 0.3f);
    EXPECT_EQ(wheel.transform->parent(), &root.transform());
    EXPECT_GE(wheel.screws.size(), 5u);
    EXPECT_TRUE(wheel.tireCollider && wheel.tireCollider->convex());
    EXPECT_TRUE(wheel.rimCollider && !wheel.rimCollider->enabled());
    gm::SceneObject* model = wheel.gameObject();
    EXPECT_EQ(model->Child(0)->GetComponent<gm::MeshRenderer>()->material(), tire);
    EXPECT_EQ(model->Child(1)->GetComponent<gm::MeshRenderer>()->material(), rim);
  }
  // Brakes sit 0.027 inside each wheel, under the car.
  int brakes = 0;
  for (int i = 0; i < root.ChildCount(); ++i) {
    gm::SceneObject* c = root.Child(i);
    if (c->Name() != "brake") continue;
    ++brakes;
    gm::Vector3 b = c->transform().position();
    bool matched = false;
    for (const gm::Vector3& p : car->wheelPositions)
      matched = matched ||
                gm::Vectors::Distance(b, gm::Vector3(p.x - gm::Mathf::Sign(p.x) * 0.027f, p.y, p.z)) < 1e-5f;
    EXPECT_TRUE(matched);
  }
  EXPECT_EQ(brakes, 4);
  // The wheel phase makes the tyres exact and the rims hittable.
  Manager::SetPhase(2);
  EXPECT_FALSE(car->wheels[0].tireCollider->convex());
  EXPECT_TRUE(car->wheels[0].rimCollider->enabled());
}

TEST_F(CarTest, ReplacedWheelsMoveTheStagePastTheRoofAndTheFourthEndsThePhase) {
  Manager::DrillUnlocked().SetValue(true);
  TestCar spec;
  spec.wheelChangeAvailable = true;
  RepairableObject* car = BuildTestCar(spec);
  Manager::SetPhase(2);
  ASSERT_EQ(Manager::Phase(), 2);
  Manager::SetStage(0);
  gm::Ref<gm::SceneObject> old = car->wheels[0].gameObject();
  ASSERT_TRUE(old);
  car->ReplaceWheel(0, 1);
  Frames(1);
  EXPECT_FALSE(old);
  ASSERT_TRUE(car->wheels[0].transform);
  EXPECT_EQ(car->wheels[0].transform->position(), car->wheelPositions[0]);
  EXPECT_EQ(car->wheels[0].transform->parent(), &car->transform());
  EXPECT_FLOAT_EQ(car->wheels[0].transform->localScale().x, 2 * car->wheelPositions[0].y);
  std::vector<int> stages;
  for (int w : {0, 1, 2}) {
    car->WheelReplaced(w);
    stages.push_back(Manager::Stage());
    EXPECT_EQ(Manager::Phase(), 2);
  }
  EXPECT_EQ(stages, (std::vector<int>{1, 3, 4}));
  EXPECT_FLOAT_EQ(car->PhasePrecision, 0.75f);
  car->WheelReplaced(3);
  EXPECT_GT(Manager::Phase(), 2);
  EXPECT_EQ(car->ReplacedWheels(), 4);
}

// ---- dynamometer ----

class DynoTest : public CarTest {
 protected:
  void SetUp() override {
    CarTest::SetUp();
    Manager::DynamometerUnlocked().SetValue(true);
    car = BuildTestCar(TestCar{});
    Manager::SetPhase(3);
    ASSERT_EQ(Manager::Phase(), 3);
  }
  // The body's angles in -180..180 degrees.
  gm::Vector3 BodyAngles() const {
    gm::Vector3 e = car->body->localEulerAngles();
    for (float* a : {&e.x, &e.y, &e.z})
      if (*a > 180) *a -= 360;
    return e;
  }
  RepairableObject* car = nullptr;
};

TEST_F(DynoTest, ALaunchInTheWindowKeepsThreeThousandRevsAndOthersDropToOneThousand) {
  struct Case {
    float launch, kept, time;
  } cases[] = {{7000, 3000, 0.1f}, {6725, 3000, 0.1f}, {7720, 3000, 0.1f},
               {8000, 1000, 0.5f}, {6000, 1000, 0.5f}, {7721, 1000, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.launch);
    car->RPM = c.launch;
    car->StartDynoTest(nullptr);
    int frames = static_cast<int>(std::lround(c.time * 60));
    std::vector<float> revs;
    for (int f = 0; f < frames + 1; ++f) {
      Frames(1);
      revs.push_back(car->RPM);
    }
    // A straight fall over the fall-off time, then the engine idles from what the launch kept.
    for (int f = 0; f + 1 < frames; ++f)
      EXPECT_NEAR(revs[static_cast<size_t>(f)], c.launch + (c.kept - c.launch) * float(f + 1) / float(frames),
                  std::fabs(c.launch - c.kept) * 0.02f);
    // At the end of the fall-off the engine holds what the launch kept and only starts easing from there.
    EXPECT_NEAR(revs[static_cast<size_t>(frames - 1)], c.kept, 20.0f);
    EXPECT_LE(revs.back(), c.kept);
    EXPECT_GT(revs.back(), c.kept - 40.0f);
    Frames(320);  // let the run end before the next launch
  }
}

TEST_F(DynoTest, TheRevLimiterCutsBackToEightThousand) {
  Control::Report(true);
  float highest = 0;
  int cuts = 0;
  float previous = car->RPM;
  for (int f = 0; f < 240; ++f) {
    Frames(1);
    highest = std::max(highest, car->RPM);
    if (car->RPM == 8000.0f && previous > 8000.0f) ++cuts;
    previous = car->RPM;
  }
  EXPECT_LE(highest, 8500.0f);
  EXPECT_GT(highest, 8300.0f);
  EXPECT_GE(cuts, 1);
  Control::Report(false);
  Frames(240);
  EXPECT_LT(car->RPM, 1200.0f);
}

TEST_F(DynoTest, TheRunMeasuresThePowerOnceAfterFiveSeconds) {
  int calls = 0;
  Control::Report(true);
  car->RPM = 7000;
  car->StartDynoTest([&] { ++calls; });
  Frames(150);
  EXPECT_EQ(calls, 0);
  EXPECT_NEAR(car->PhasePrecision, 0.5f, 0.02f);
  EXPECT_GT(car->PowerRatio, 0.2f);
  EXPECT_GT(car->WheelSpeed, 0);
  Frames(160);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(car->DynoFinished());
  EXPECT_EQ(car->MeasuredPower, gm::Mathf::RoundToInt(car->PowerRatio * 100));
  EXPECT_GT(car->MeasuredPower, 0);
  Frames(60);
  EXPECT_EQ(calls, 1);
  // The driven front wheels turned; the rear ones (markers of a fixed-wheel car) did not.
  EXPECT_NE(car->wheels[0].transform->localRotation(), gm::Quaternion(1, 0, 0, 0));
  EXPECT_EQ(car->wheels[1].transform->localRotation(), gm::Quaternion(1, 0, 0, 0));
}

// The car in the garage is drawn on the shadow layer while it stands on the dynamometer, and back on the
// default layer once it leaves.
TEST_F(DynoTest, TheCarIsOnTheShadowLayerOnlyOnTheDynamometer) {
  Frames(30);  // the screen covered, the dynamometer loads
  RepairableObject* garageCar = Manager::RepairableObject();
  ASSERT_NE(garageCar, nullptr);
  ASSERT_FALSE(garageCar->renderers.empty());
  for (auto& r : garageCar->renderers) EXPECT_EQ(r->sceneObject().layer(), Layers::Shadow());
  Manager::UnloadDynamometer();
  for (auto& r : garageCar->renderers) EXPECT_EQ(r->sceneObject().layer(), Layers::Default());
  EXPECT_NE(Layers::Shadow(), Layers::Default());
}

// Revving before the run rolls the body a degree; during the run a held finger lifts its nose by up to two
// degrees as the wheels speed up; letting go levels it.
TEST_F(DynoTest, TheBodyRollsWhenRevvedAndLiftsItsNoseInTheRun) {
  auto angles = [&] { return BodyAngles(); };
  Control::Report(true);
  Frames(25);
  ASSERT_LT(car->RPM, 8000.0f) << "the limiter is not reached yet";
  EXPECT_NEAR(angles().z, 1, 0.05f);
  EXPECT_NEAR(angles().x, 0, 0.01f);
  Control::Report(false);
  Frames(40);
  EXPECT_NEAR(angles().z, 0, 0.02f);

  car->RPM = 7000;
  car->StartDynoTest(nullptr);
  Control::Report(true);
  Frames(150);
  const float lift = -2 * gm::Mathf::Clamp01(car->WheelSpeed / 1700);
  EXPECT_LT(lift, -0.5f);
  EXPECT_NEAR(angles().x, lift, 0.15f);
  EXPECT_NEAR(angles().z, 0, 0.02f);
  Control::Report(false);
  Frames(120);
  EXPECT_NEAR(angles().x, 0, 0.02f);
  // Held to the end of the run, the nose is up; once the run is over the body levels within two seconds.
  Control::Report(true);
  Frames(28);
  ASSERT_LT(car->PhasePrecision, 1.0f);
  EXPECT_LT(angles().x, -0.5f);
  Frames(130);
  ASSERT_EQ(car->PhasePrecision, 1.0f);
  EXPECT_NEAR(angles().x, 0, 0.02f);
}

// A launch while the body is rolled: the clutch drop levels it within its fall-off, before the run lifts
// the nose.
TEST_F(DynoTest, TheClutchDropLevelsARolledBody) {
  Control::Report(true);
  Frames(25);
  ASSERT_NEAR(BodyAngles().z, 1, 0.05f);
  car->RPM = 6000;  // a poor launch: half a second of fall-off
  car->StartDynoTest(nullptr);
  Frames(24);
  EXPECT_NEAR(BodyAngles().z, 0, 0.05f);
  EXPECT_NEAR(BodyAngles().x, 0, 0.01f);
}

// The measured share of power follows the curve at the revs, faded in over the first half second.
TEST_F(DynoTest, ThePowerFadesInOverHalfASecond) {
  car->RPM = 7000;
  car->StartDynoTest(nullptr);
  const float start = gm::Time::time();
  Control::Report(true);
  int faded = 0;
  for (int f = 0; f < 60; ++f) {
    Frames(1);
    if (car->PowerRatio == 0) continue;  // the clutch drop comes first
    const float t = gm::Time::time() - start;
    const float full = config->powerCurves[0].Evaluate(car->RPM);
    EXPECT_NEAR(car->PowerRatio, full * gm::Mathf::Clamp01(t / 0.5f), 0.02f) << t;
    if (t < 0.4f) ++faded;
  }
  EXPECT_GE(faded, 10);
}

TEST_F(DynoTest, ACarWithoutPowerGetsNothingFromTheDynamometer) {
  Polish(*car);
  SetAlpha(*car, [](const MeshContainer&, int) { return 1.0f; });
  // Surface perfect: 0.9 of the score; the dynamometer's 0.1 depends on the measured share of power.
  car->power = 0;
  car->MeasuredPower = 80;
  EXPECT_FLOAT_EQ(car->Precision(), 0.9f);
  car->power = 100;
  car->MeasuredPower = 50;
  EXPECT_FLOAT_EQ(car->Precision(), 0.9f + 0.125f * 0.1f);
  car->MeasuredPower = 100;
  EXPECT_FLOAT_EQ(car->Precision(), 1.0f);
}

}  // namespace
}  // namespace Gearmend::test
