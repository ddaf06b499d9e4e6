// The physics world's sync of scene transforms into the simulation (what every physics step and every ray
// cast does first) over a yard of 400 colliders, each under two levels of holders, and 40 kinematic bodies,
// of which a few move between syncs. The engine's form reads again only the transforms whose change stamp
// moved on; the straightforward form (Engine::Options::straightforward) reads every pose and scale in every
// sync. Before timing, both forms sync the same moves and a fan of rays must hit the same shapes at the
// same distances.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace {

constexpr int kColliders = 400;
constexpr int kBodies = 40;

struct Yard {
  std::unique_ptr<gm::Engine> engine;
  std::vector<gm::Transform*> movers;  // the kinematic bodies' transforms
  int frame = 0;

  explicit Yard(bool straightforward) {
    gm::Engine::Options o;
    o.straightforward = straightforward;
    engine = std::make_unique<gm::Engine>(o);
    for (int i = 0; i < kColliders; ++i) {
      auto* row = gm::SceneObject::Create("row");
      row->transform().SetPosition(gm::Vector3(float(i % 20) * 2, 0, float(i / 20) * 2));
      auto* holder = gm::SceneObject::Create("holder", &row->transform());
      holder->transform().SetLocalScale(gm::Vector3(1, 1 + 0.01f * float(i % 7), 1));
      auto* box = gm::SceneObject::Create("box", &holder->transform());
      box->AddComponent<gm::BoxCollider>()->SetSize(gm::Vector3(0.5f));
    }
    for (int i = 0; i < kBodies; ++i) {
      auto* o = gm::SceneObject::Create("screw");
      o->transform().SetPosition(gm::Vector3(float(i) * 1.0f, 3, -4));
      o->AddComponent<gm::BoxCollider>()->SetSize(gm::Vector3(0.2f));
      o->AddComponent<gm::Rigidbody>()->SetKinematic(true);
      movers.push_back(&o->transform());
    }
    Sync();
  }
  gm::PhysicsWorld& world() { return engine->System<gm::PhysicsWorld>(); }
  void Sync() { world().SyncTransforms(); }
  // Moves `count` of the bodies a little (a different few each time), then syncs.
  void MoveAndSync(int count) {
    ++frame;
    for (int k = 0; k < count; ++k) {
      gm::Transform* t = movers[static_cast<size_t>((frame * 7 + k * 13) % kBodies)];
      t->SetPosition(t->position() + gm::Vector3(0, (frame % 2) ? 0.01f : -0.01f, 0));
    }
    Sync();
  }
  std::vector<float> Fan() {
    std::vector<float> out;
    for (int i = 0; i < kBodies; ++i) {
      gm::RaycastHit hit;
      bool h = gm::Physics::Raycast(gm::Ray(gm::Vector3(float(i), 10, -4), gm::Vector3(0, -1, 0)), hit);
      out.push_back(h ? hit.distance : -1);
    }
    return out;
  }
};

bool SameResults() {
  std::vector<float> fans[2];
  for (int form = 0; form < 2; ++form) {
    Yard yard(form == 0);
    for (int i = 0; i < 50; ++i) yard.MoveAndSync(3);
    fans[form] = yard.Fan();
  }
  if (fans[0] != fans[1] || fans[0].empty()) {
    std::fprintf(stderr, "physics_sync: the two forms synced differently\n");
    return false;
  }
  return true;
}

std::map<int, double> baseline;

void BM_Sync(benchmark::State& state) {
  const bool straightforward = state.range(0) == 0;
  const int moved = static_cast<int>(state.range(1));
  Yard yard(straightforward);
  const int64_t reads = yard.world().poseReads();
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) yard.MoveAndSync(moved);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double syncs = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  state.counters["reads_per_sync"] = static_cast<double>(yard.world().poseReads() - reads) / syncs;
  // The straightforward form runs first for each count moved; the engine's is measured against it.
  if (straightforward)
    baseline[moved] = seconds / syncs;
  else if (baseline.count(moved))
    state.counters["speedup"] = baseline[moved] / (seconds / syncs);
  state.SetLabel(straightforward ? "straightforward" : "engine");
}
BENCHMARK(BM_Sync)
    ->ArgsProduct({{0, 1}, {0, 3, 40}})
    ->ArgNames({"form", "moved"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (!SameResults()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
