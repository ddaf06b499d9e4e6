// Ray casts at a car as the painter and the bot cast them: a generated body (an exact triangle mesh) on four
// tyres (convex hulls), rays from the five viewpoints through a grid over the car. The engine's form meets
// standalone hulls on their faces and takes the library's default cast for other convex shapes; the
// straightforward form (Engine::Options::straightforward) casts every ray through the library's own walk
// with its GJK cast. Before timing, both forms must hit the same collider with nearly every ray and at
// nearly the same distance (the GJK cast lands up to centimetres off a hull); the run stops otherwise.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "content/CarGenerator.h"
#include "content/WheelDesign.h"
#include "content/WheelGenerator.h"
#include "platform/core/Engine.h"
#include "platform/core/LayerMask.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"

namespace {

using gm::content::CarGenerator;
using gm::content::WheelGenerator;

constexpr int kGrid = 40;  // rays across and down over the car from each viewpoint

struct Yard {
  std::unique_ptr<gm::Engine> engine;
  std::vector<gm::Ray> rays;
  std::vector<gm::Collider*> colliders;

  explicit Yard(bool straightforward) {
    gm::Engine::Options o;
    o.straightforward = straightforward;
    engine = std::make_unique<gm::Engine>(o);
    gm::content::CarSpec spec;
    spec.name = "bench";
    spec.style = gm::content::BodyStyle::Sedan;
    const gm::content::CarGeometry geometry = CarGenerator::Generate(spec);
    auto* body = gm::SceneObject::Create("body");
    auto* bodyCollider = body->AddComponent<gm::MeshCollider>();
    bodyCollider->SetMesh(geometry.MakeMesh());
    colliders.push_back(bodyCollider);
    const gm::content::WheelDesign design = gm::content::WheelDesign::For(0);
    for (int w = 0; w < 4; ++w) {
      const gm::Vector3 centre = geometry.wheels[static_cast<size_t>(w)];
      auto* tyre = gm::SceneObject::Create("tyre");
      tyre->transform().SetPosition(centre);
      tyre->transform().SetLocalScale(gm::Vector3(2 * centre.y));
      if (w >= 2) tyre->transform().SetRotation(glm::angleAxis(std::acos(-1.0f), gm::Vector3(0, 0, 1)));
      auto* mc = tyre->AddComponent<gm::MeshCollider>();
      mc->SetMesh(WheelGenerator::TireMesh(design));
      mc->SetConvex(true);
      colliders.push_back(mc);
    }
    gm::Vector3 lo(1e9f), hi(-1e9f);
    for (const gm::Vector3& v : geometry.vertices) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    for (const auto& view : geometry.views)
      for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x) {
          gm::Vector3 f((static_cast<float>(x) + 0.5f) / kGrid, (static_cast<float>(y) + 0.5f) / kGrid,
                        std::fmod(static_cast<float>(x * 7 + y * 13), 10.0f) / 10.0f);
          rays.emplace_back(view.position, lo + (hi - lo) * f - view.position);
        }
    // And as many around the wheels, where the hulls are.
    for (const auto& view : geometry.views)
      for (const gm::Vector3& centre : geometry.wheels)
        for (int y = 0; y < kGrid / 2; ++y)
          for (int x = 0; x < kGrid / 2; ++x) {
            gm::Vector3 f(static_cast<float>(x) / (kGrid / 2) - 0.5f,
                          static_cast<float>(y) / (kGrid / 2) - 0.5f,
                          std::fmod(static_cast<float>(x * 7 + y * 13), 10.0f) / 10.0f - 0.5f);
            rays.emplace_back(view.position, centre + f * (3 * centre.y) - view.position);
          }
  }

  struct Result {
    int collider = -1;
    float distance = -1;
  };
  std::vector<Result> CastAll() {
    std::vector<Result> out;
    out.reserve(rays.size());
    for (const gm::Ray& r : rays) {
      gm::RaycastHit hit;
      Result res;
      if (gm::Physics::Raycast(r, 100, gm::LayerMask::Everything, hit)) {
        for (size_t i = 0; i < colliders.size(); ++i)
          if (colliders[i] == hit.collider) res.collider = static_cast<int>(i);
        res.distance = hit.distance;
      }
      out.push_back(res);
    }
    return out;
  }
};

bool SameResults() {
  std::vector<Yard::Result> results[2];
  for (int form = 0; form < 2; ++form) results[form] = Yard(form == 0).CastAll();
  size_t agree = 0, tyres = 0;
  for (size_t i = 0; i < results[0].size(); ++i) {
    const auto &a = results[0][i], &b = results[1][i];
    if (a.collider == b.collider && std::abs(a.distance - b.distance) < 0.05f) ++agree;
    if (b.collider > 0) ++tyres;
  }
  const size_t n = results[0].size();
  if (n == 0 || agree * 1000 < n * 995 || tyres * 50 < n) {
    std::fprintf(stderr, "physics_ray: the two forms agree on %zu of %zu rays (%zu on tyres)\n", agree, n,
                 tyres);
    return false;
  }
  return true;
}

double baseline = 0;

void BM_CarRays(benchmark::State& state) {
  const bool straightforward = state.range(0) == 0;
  Yard yard(straightforward);
  yard.CastAll();  // bakes the meshes before timing
  size_t rays = 0;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto hits = yard.CastAll();
    benchmark::DoNotOptimize(hits.data());
    rays += hits.size();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double perRay = seconds / static_cast<double>(std::max<size_t>(1, rays));
  state.counters["us_per_ray"] = perRay * 1e6;
  // The straightforward form runs first; the engine's is measured against it.
  if (straightforward)
    baseline = perRay;
  else if (baseline > 0)
    state.counters["speedup"] = baseline / perRay;
  state.SetLabel(straightforward ? "straightforward" : "engine");
}
BENCHMARK(BM_CarRays)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!SameResults()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
