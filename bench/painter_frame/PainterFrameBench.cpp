// One working frame of the painter with the screen held on the car (pick, ray cast, tool placement,
// surface work, material, the car's stage check), in the main scene of the game, on three cars: the
// catalogue car with the most vertices, and generated bodies of 100,000 and 1,000,000 vertices. Each runs
// beside the straightforward form of the same frame: every vertex tested against the tool's radius and
// every stage list recounted for the precisions. Before timing, the same sweep of frames runs in both forms
// on two cars made from the same seed, and every vertex position, normal and colour, every drawn mesh
// array and both precisions must come out identical.
//
// The frame is the steady one: the silhouette image is up to date (it is drawn again only when what it shows
// changed), so its render is timed on its own (BM_SilhouetteRequest: redrawn in every frame, or reused).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/core/CameraContainer.h"
#include "game/core/Config.h"
#include "game/core/Game.h"
#include "game/core/Manager.h"
#include "game/core/MeshContainer.h"
#include "game/core/ObjectData.h"
#include "game/core/Painter.h"
#include "game/core/RepairableObject.h"
#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/files/AppFolders.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneManager.h"

namespace {

using namespace Gearmend;

constexpr float kFrame = 1.0f / 60.0f;
constexpr uint64_t kSeed = 7;

// A rounded body of stations x ring vertices along z: a superelliptic section that narrows towards the
// ends, with a cabin rising over the middle so that the roof stage has vertices.
std::shared_ptr<gm::Mesh> GeneratedBody(int stations, int ring) {
  const float halfLength = 2.2f;
  std::vector<gm::Vector3> v(static_cast<size_t>(stations) * ring);
  for (int s = 0; s < stations; ++s) {
    float u = -1 + 2 * (s + 0.5f) / stations;
    float taper = std::pow(1 - std::pow(std::fabs(u), 6.0f), 0.25f);
    float cabin = std::exp(-std::pow(u * 2.2f, 4.0f));
    float halfWidth = 0.9f * taper, halfHeight = (0.42f + 0.3f * cabin) * taper, mid = 0.62f + 0.3f * cabin;
    for (int r = 0; r < ring; ++r) {
      float t = 6.2831853f * r / ring;
      float c = std::cos(t), d = std::sin(t);
      float x = halfWidth * std::copysign(std::pow(std::fabs(c), 0.5f), c);
      float y = mid + halfHeight * std::copysign(std::pow(std::fabs(d), 0.5f), d);
      v[static_cast<size_t>(s) * ring + r] = gm::Vector3(x, y, u * halfLength);
    }
  }
  std::vector<uint32_t> triangles;
  triangles.reserve(static_cast<size_t>(stations - 1) * ring * 6);
  std::vector<gm::Vector3> n(v.size(), gm::Vector3(0));
  auto at = [ring](int s, int r) { return static_cast<uint32_t>(s * ring + (r % ring)); };
  for (int s = 0; s + 1 < stations; ++s)
    for (int r = 0; r < ring; ++r) {
      uint32_t a = at(s, r), b = at(s, r + 1), c = at(s + 1, r + 1), d = at(s + 1, r);
      triangles.insert(triangles.end(), {a, b, c, a, c, d});
    }
  for (size_t k = 0; k < triangles.size(); k += 3) {
    const gm::Vector3 &a = v[triangles[k]], &b = v[triangles[k + 1]], &c = v[triangles[k + 2]];
    gm::Vector3 f = glm::cross(b - a, c - a);
    n[triangles[k]] += f;
    n[triangles[k + 1]] += f;
    n[triangles[k + 2]] += f;
  }
  // Outward normals: the section is walked one way round, so flip them all if they point in.
  float sign = glm::dot(n[static_cast<size_t>(stations / 2) * ring],
                        v[static_cast<size_t>(stations / 2) * ring] - gm::Vector3(0, 0.7f, 0)) < 0
                   ? -1.0f
                   : 1.0f;
  for (auto& x : n) x = glm::length(x) > 0 ? sign * glm::normalize(x) : gm::Vector3(0, 1, 0);
  auto mesh = std::make_shared<gm::Mesh>();
  mesh->SetVertices(std::move(v));
  mesh->SetNormals(std::move(n));
  mesh->SetColors(std::vector<gm::Color>(mesh->vertices().size(), gm::Color::White()));
  mesh->SetSubMeshCount(1);
  mesh->SetTriangles(std::move(triangles), 0);
  return mesh;
}

// "Cars/<name>/car" and "/views" for a generated body, with the catalogue cars' paint material.
void RegisterGeneratedCar(const std::string& name, int stations, int ring) {
  auto body = std::make_shared<std::shared_ptr<gm::Mesh>>();
  gm::Resources::RegisterPrefab("Cars/" + name + "/car", [=](gm::Transform* parent) {
    if (!*body) *body = GeneratedBody(stations, ring);
    gm::SceneObject* root = gm::SceneObject::Create(name, parent);
    root->SetActive(false);
    gm::SceneObject* b = gm::SceneObject::Create("body", &root->transform());
    // Each car reshapes a mesh of its own; the collider keeps the authored one.
    auto mesh = std::make_shared<gm::Mesh>();
    mesh->SetVertices((*body)->vertices());
    mesh->SetNormals((*body)->normals());
    mesh->SetColors((*body)->colors());
    mesh->SetSubMeshCount(1);
    mesh->SetTriangles((*body)->GetTriangles(0), 0);
    b->AddComponent<gm::MeshFilter>()->SetMesh(mesh);
    auto paint = gm::Resources::Load<gm::Material>("Cars/paint");
    b->AddComponent<gm::MeshRenderer>()->SetMaterials({paint});
    b->AddComponent<gm::MeshCollider>()->SetMesh(*body);
    const gm::Vector3 arches[4] = {
        {-0.9f, 0.33f, 1.35f}, {-0.9f, 0.33f, -1.35f}, {0.9f, 0.33f, -1.35f}, {0.9f, 0.33f, 1.35f}};
    for (int i = 0; i < 4; ++i)
      gm::SceneObject::Create("wheel_" + std::to_string(i), &root->transform())
          ->transform()
          .SetLocalPosition(arches[i]);
    auto* car = root->AddComponent<RepairableObject>();
    car->renderers.push_back(b->GetComponent<gm::MeshRenderer>());
    car->body = &b->transform();
    car->paintMaterial = paint;
    car->wheelChangeAvailable = false;
    car->polishOnlyPaintableMesh = true;
    root->SetActive(true);
    return root;
  });
  gm::Resources::RegisterPrefab("Cars/" + name + "/views", [](gm::Transform* parent) {
    gm::SceneObject* root = gm::SceneObject::Create("views", parent);
    const gm::Vector3 points[5] = {
        {-3.2f, 2.4f, 3.6f}, {-3.2f, 2.4f, -3.6f}, {0, 4.5f, -0.5f}, {3.2f, 2.4f, -3.6f}, {3.2f, 2.4f, 3.6f}};
    for (int i = 0; i < 5; ++i) {
      gm::SceneObject* view = gm::SceneObject::Create("view_" + std::to_string(i), &root->transform());
      view->transform().SetLocalPosition(points[i]);
      view->transform().LookAt(gm::Vector3(0, 0.7f, 0));
    }
    return root;
  });
}

struct Case {
  std::string label;
  int id = 0;  // catalogue id
  size_t vertices = 0;
  std::vector<gm::Vector3> path;  // tool positions on screen, each hitting the car
};

struct World {
  std::unique_ptr<gm::Engine> engine;
  Painter* painter = nullptr;
  std::vector<Case> cases;
};
World* world = nullptr;

Painter* FindPainter() {
  for (gm::SceneObject* o : gm::Engine::Current()->AllObjects())
    if (auto* p = o->GetComponent<Painter>()) return p;
  return nullptr;
}

// A fresh car of the same seed, in the chosen form, with the camera settled at stage 0.
RepairableObject* Load(int id, bool straightforward) {
  gm::Random::InitState(kSeed);
  Manager::LoadObject(id);
  RepairableObject* car = Manager::RepairableObject();
  car->SetStraightforward(straightforward);
  world->engine->Run(3);
  Manager::CameraAnimating = false;
  return car;
}

// Screen points over the car's side in view, serpentine, where the tool's ray meets the car.
std::vector<gm::Vector3> SweepPath() {
  gm::Camera* camera = Manager::Camera()->Game();
  std::vector<gm::Vector3> path;
  const float w = static_cast<float>(world->engine->screenWidth()),
              h = static_cast<float>(world->engine->screenHeight());
  int row = 0;
  for (float y = 0.3f * h; y <= 0.7f * h; y += 0.035f * h, ++row) {
    std::vector<gm::Vector3> line;
    for (float x = 0.15f * w; x <= 0.85f * w; x += 0.05f * w) {
      gm::RaycastHit hit;
      if (gm::Physics::Raycast(camera->ScreenPointToRay(gm::Vector3(x, y, 0)), 10, 1, hit) &&
          hit.collider->sceneObject().Parent() == &Manager::RepairableObject()->sceneObject())
        line.emplace_back(x, y, 0);
    }
    if (row % 2) std::reverse(line.begin(), line.end());
    path.insert(path.end(), line.begin(), line.end());
  }
  return path;
}

struct Snapshot {
  std::vector<gm::Vector3> vertices, normals, meshVertices, meshNormals;
  std::vector<gm::Color> colors, meshColors;
  float phase = 0, stage = 0, precision = 0;
};

Snapshot Take(const RepairableObject& car) {
  Snapshot s;
  for (const MeshContainer& m : car.meshes) {
    s.vertices.insert(s.vertices.end(), m.vertices.begin(), m.vertices.end());
    s.normals.insert(s.normals.end(), m.normals.begin(), m.normals.end());
    s.colors.insert(s.colors.end(), m.colors.begin(), m.colors.end());
    s.meshVertices.insert(s.meshVertices.end(), m.mesh->vertices().begin(), m.mesh->vertices().end());
    s.meshNormals.insert(s.meshNormals.end(), m.mesh->normals().begin(), m.mesh->normals().end());
    s.meshColors.insert(s.meshColors.end(), m.mesh->colors().begin(), m.mesh->colors().end());
  }
  s.phase = car.PhasePrecision;
  s.stage = car.StagePrecision;
  s.precision = car.Precision();
  return s;
}

template <class T>
bool Same(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// The identity check: the same sweep in both forms must leave the car exactly the same.
bool CheckIdentical(const Case& c) {
  const int frames = static_cast<int>(c.path.size()) * 3;
  Snapshot result[2];
  for (int form = 0; form < 2; ++form) {
    RepairableObject* car = Load(c.id, form == 1);
    for (int f = 0; f < frames; ++f)
      world->painter->WorkAt(c.path[static_cast<size_t>(f) % c.path.size()], kFrame);
    result[form] = Take(*car);
  }
  // How many vertices a frame works on average along the sweep.
  double worked = 0;
  gm::Camera* camera = Manager::Camera()->Game();
  RepairableObject* car = Manager::RepairableObject();
  for (const gm::Vector3& p : c.path) {
    gm::RaycastHit hit;
    if (!gm::Physics::Raycast(camera->ScreenPointToRay(p), 10, world->painter->layers, hit)) continue;
    std::vector<int> selection;
    for (size_t m = 0; m < car->meshes.size(); ++m)
      car->SelectVertices(m, hit.point, world->painter->Radius(), selection);
    worked += static_cast<double>(selection.size());
  }
  worked /= static_cast<double>(c.path.size());
  const Snapshot &a = result[0], &b = result[1];
  bool same = Same(a.vertices, b.vertices) && Same(a.normals, b.normals) && Same(a.colors, b.colors) &&
              Same(a.meshVertices, b.meshVertices) && Same(a.meshNormals, b.meshNormals) &&
              Same(a.meshColors, b.meshColors) && a.phase == b.phase && a.stage == b.stage &&
              a.precision == b.precision && Same(a.vertices, a.meshVertices);
  std::printf(
      "%-24s %8zu vertices, %6.0f worked per frame, %4zu sweep points, %5d frames: %s (phase %.4f, stage "
      "%.4f, "
      "car %.4f)\n",
      c.label.c_str(), c.vertices, worked, c.path.size(), frames, same ? "identical" : "DIFFERENT", a.phase,
      a.stage, a.precision);
  return same;
}

std::map<std::string, double> baselineSeconds;

void BM_WorkingFrame(benchmark::State& state, size_t index, bool straightforward) {
  const Case& c = world->cases[index];
  Load(c.id, straightforward);
  Painter& painter = *world->painter;
  size_t k = 0;
  double seconds = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    bool hit = painter.WorkAt(c.path[k], kFrame);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(hit);
    k = (k + 1) % c.path.size();
  }
  double perFrame = seconds / static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["vertices"] = static_cast<double>(c.vertices);
  if (straightforward)
    baselineSeconds[c.label] = perFrame;
  else if (baselineSeconds.count(c.label))
    state.counters["speedup"] = baselineSeconds[c.label] / perFrame;
}

// A held frame on the catalogue car with the silhouette drawn again in every frame (marked out of date, as
// every request drew it before it was keyed on what it shows), beside the same frame with nothing changed:
// the painter compares what the silhouette would show and reuses it.
void BM_SilhouetteRequest(benchmark::State& state, bool redrawn) {
  Load(world->cases.front().id, false);
  Painter& painter = *world->painter;
  const gm::Vector3 at = world->cases.front().path.front();
  painter.WorkAt(at, kFrame);
  const int64_t renders = painter.SilhouetteRenders();
  double seconds = 0;
  for (auto _ : state) {
    if (redrawn) Manager::OnObjectLoad.Raise();  // marks the silhouette out of date
    auto start = std::chrono::steady_clock::now();
    painter.WorkAt(at, kFrame);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["renders_per_frame"] = static_cast<double>(painter.SilhouetteRenders() - renders) / frames;
  if (redrawn)
    baselineSeconds["silhouette"] = seconds / frames;
  else if (baselineSeconds.count("silhouette"))
    state.counters["speedup"] = baselineSeconds["silhouette"] / (seconds / frames);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  World w;
  world = &w;
  std::filesystem::path data = std::filesystem::temp_directory_path() / "gm-bench-painter";
  std::filesystem::remove_all(data);
  w.engine = std::make_unique<gm::Engine>();
  gm::AppFolders::SetPersistent(data);
  Game::Register();
  RegisterGeneratedCar("generated_100k", 400, 250);
  RegisterGeneratedCar("generated_1m", 1000, 1000);
  gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
  w.engine->Run(10);
  w.painter = FindPainter();
  Config* config = Manager::Config();
  if (!w.painter || !config || config->objects.empty()) {
    std::fprintf(stderr, "painter_frame: the main scene has no painter or no catalogue\n");
    return 2;
  }
  // The largest catalogue car.
  Case largest;
  for (size_t id = 0; id < config->objects.size(); ++id) {
    Load(static_cast<int>(id), false);
    size_t n = 0;
    for (const MeshContainer& m : Manager::RepairableObject()->meshes) n += m.vertices.size();
    if (n > largest.vertices) {
      largest.vertices = n;
      largest.id = static_cast<int>(id);
      largest.label = "catalogue " + config->objects[id].name;
    }
  }
  w.cases.push_back(largest);
  for (const char* name : {"generated_100k", "generated_1m"}) {
    ObjectData data;
    data.name = name;
    config->objects.push_back(data);
    Case c;
    c.id = static_cast<int>(config->objects.size()) - 1;
    c.label = name;
    Load(c.id, false);
    c.vertices = Manager::RepairableObject()->meshes.at(0).vertices.size();
    w.cases.push_back(c);
  }
  bool identical = true;
  for (Case& c : w.cases) {
    Load(c.id, false);
    c.path = SweepPath();
    if (c.path.empty()) {
      std::fprintf(stderr, "painter_frame: no screen point of %s meets the car\n", c.label.c_str());
      return 2;
    }
    identical = CheckIdentical(c) && identical;
  }
  if (!identical) {
    std::fprintf(stderr, "painter_frame: the two forms of the frame differ\n");
    return 1;
  }
  for (size_t i = 0; i < w.cases.size(); ++i) {
    for (bool straightforward : {true, false})
      benchmark::RegisterBenchmark(
          ("BM_WorkingFrame/" + w.cases[i].label + (straightforward ? "/straightforward" : "/fast")).c_str(),
          BM_WorkingFrame, i, straightforward)
          ->Unit(benchmark::kMicrosecond);
  }
  for (bool redrawn : {true, false})
    benchmark::RegisterBenchmark(redrawn ? "BM_SilhouetteRequest/redrawn" : "BM_SilhouetteRequest/unchanged",
                                 BM_SilhouetteRequest, redrawn)
        ->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  w.engine.reset();
  std::filesystem::remove_all(data);
  return 0;
}
