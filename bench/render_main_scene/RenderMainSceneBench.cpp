// Renders the main scene at 1080x1920 headless, as the screenshot and picture paths do, and reports frames
// per second. Until the game's main scene is wired in here, a generated garage stands in for it: floor,
// walls and shelves, a car with a 20k-vertex body (paint, glass and trim sub-meshes) on four wheels, the
// sun with shadows, and a HUD. Each frame paints a patch of the body, as the painting tool does, so one
// mesh changes per frame. The baseline uploads every mesh in every frame, the straightforward form.
// BM_PreviewFrames: headless frames with a camera drawing into a target that nobody reads in most frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/RectTransform.h"

namespace {

using namespace gm;

std::shared_ptr<Mesh> Box(Vector3 size, Color c) {
  auto m = std::make_shared<Mesh>();
  std::vector<Vector3> v, n;
  Vector3 h = size * 0.5f;
  const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  std::vector<uint32_t> t;
  for (const Vector3& a : axes) {
    Vector3 u = std::abs(a.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
    Vector3 w = glm::cross(a, u);
    uint32_t b = static_cast<uint32_t>(v.size());
    for (auto [s, r] : {std::pair{-1, -1}, {-1, 1}, {1, 1}, {1, -1}}) {
      v.push_back((a + u * float(s) + w * float(r)) * h);
      n.push_back(a);
    }
    t.insert(t.end(), {b, b + 1, b + 2, b, b + 2, b + 3, b, b + 2, b + 1, b, b + 3, b + 2});
  }
  m->SetVertices(v);
  m->SetNormals(n);
  m->SetColors(std::vector<Color>(v.size(), c));
  m->SetTriangles(t, 0);
  return m;
}

// A rounded car body of (rings + 1) x (segments + 1) vertices: paint, with glass and trim bands.
std::shared_ptr<Mesh> Body(int rings, int segments) {
  std::vector<Vector3> v, n;
  std::vector<Color> c;
  for (int r = 0; r <= rings; ++r) {
    float phi = 3.14159265f * float(r) / float(rings);
    for (int s = 0; s <= segments; ++s) {
      float theta = 6.2831853f * float(s) / float(segments);
      Vector3 d(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      v.push_back(Vector3(d.x * 0.9f, d.y * 0.55f, d.z * 2.1f));
      n.push_back(glm::normalize(Vector3(d.x / 0.9f, d.y / 0.55f, d.z / 2.1f)));
      // Rust tints in patches.
      float rust = 0.5f + 0.5f * std::sin(theta * 7) * std::cos(phi * 5);
      c.push_back(Color(0.35f + 0.3f * rust, 0.2f + 0.1f * rust, 0.12f, 0.3f));
    }
  }
  std::vector<uint32_t> paint, glass, trim;
  int row = segments + 1;
  for (int r = 0; r < rings; ++r)
    for (int s = 0; s < segments; ++s) {
      uint32_t a = r * row + s, b = a + 1, d = a + row, e = d + 1;
      auto& dst = r < rings / 4 ? glass : (r == rings / 2 ? trim : paint);
      dst.insert(dst.end(), {a, d, b, b, d, e});
    }
  auto m = std::make_shared<Mesh>();
  m->SetVertices(v);
  m->SetNormals(n);
  m->SetColors(c);
  m->SetTriangles(paint, 0);
  m->SetTriangles(glass, 1);
  m->SetTriangles(trim, 2);
  return m;
}

SceneObject* Place(const char* name, std::shared_ptr<Mesh> mesh, std::vector<std::shared_ptr<Material>> mats,
                   Vector3 pos) {
  auto* o = SceneObject::Create(name);
  o->AddComponent<MeshFilter>()->SetMesh(std::move(mesh));
  o->AddComponent<MeshRenderer>()->SetMaterials(std::move(mats));
  o->transform().SetPosition(pos);
  return o;
}

struct Garage {
  std::shared_ptr<Mesh> body;
};

Garage Build() {
  Garage g;
  auto plain = std::make_shared<Material>();
  plain->SetFloat("_Glossiness", 0.1f);
  Place("floor", Box({20, 0.2f, 20}, Color(0.45f, 0.45f, 0.47f)), {plain}, {0, -0.1f, 0});
  Place("back", Box({20, 8, 0.2f}, Color(0.6f, 0.55f, 0.5f)), {plain}, {0, 4, 6});
  Place("left", Box({0.2f, 8, 20}, Color(0.55f, 0.5f, 0.45f)), {plain}, {-6, 4, 0});
  Place("right", Box({0.2f, 8, 20}, Color(0.55f, 0.5f, 0.45f)), {plain}, {6, 4, 0});
  for (int i = 0; i < 12; ++i)
    Place("shelf", Box({1.2f, 0.1f, 0.5f}, Color(0.4f, 0.3f, 0.2f)), {plain},
          {-5 + float(i % 6) * 2, 1 + float(i / 6) * 1.2f, 5.6f});
  g.body = Body(140, 142);  // 141 x 143 = 20,163 vertices
  auto paint = std::make_shared<Material>();
  paint->SetFloat("_Glossiness", 0.2f);
  paint->SetFloat("_Metallic", 0.3f);
  auto glass = std::make_shared<Material>();
  glass->SetColor(Color(0.2f, 0.3f, 0.4f, 0.6f));
  glass->SetFloat("_Glossiness", 0.95f);
  glass->SetRenderQueue(Material::kTransparentQueue);
  auto trim = std::make_shared<Material>();
  trim->SetColor(Color(0.1f, 0.1f, 0.1f));
  Place("body", g.body, {paint, glass, trim}, {0, 0.9f, 0});
  for (int w = 0; w < 4; ++w)
    Place("wheel", Box({0.3f, 0.7f, 0.7f}, Color(0.05f, 0.05f, 0.05f)), {plain},
          {w < 2 ? -0.85f : 0.85f, 0.35f, w % 2 ? 1.3f : -1.3f});
  auto* sun = SceneObject::Create("sun")->AddComponent<Light>();
  sun->transform().SetEulerAngles({50, -30, 0});
  sun->SetShadows(LightShadows::Soft);
  auto* camObject = SceneObject::Create("camera");
  camObject->SetTag("MainCamera");
  camObject->transform().SetPosition({-3.2f, 2.4f, -4.2f});
  camObject->transform().LookAt({0, 0.7f, 0});
  camObject->AddComponent<Camera>()->SetFieldOfView(60);
  // The HUD: a coin counter, a level bar and two buttons.
  RectTransform& canvas = RectTransform::Create("hud");
  canvas.sceneObject().AddComponent<Canvas>();
  auto panel = [&](Vector2 anchor, Vector2 pos, Vector2 size, Color c) -> RectTransform& {
    RectTransform& rt = RectTransform::Create("panel", &canvas);
    rt.SetLayout(anchor, anchor, {0.5f, 0.5f}, pos, size);
    rt.sceneObject().AddComponent<Image>()->SetColor(c);
    return rt;
  };
  RectTransform& coins = panel({1, 1}, {-200, -80}, {340, 100}, Color(0, 0, 0, 0.5f));
  auto* label = RectTransform::Create("coins", &coins).sceneObject().AddComponent<Label>();
  label->rectTransform()->Stretch();
  label->SetText("12,345");
  label->SetFontSize(60);
  panel({0, 1}, {260, -80}, {440, 40}, Color(0.2f, 0.8f, 0.3f));
  panel({0.5f, 0}, {-250, 150}, {300, 140}, Color(0.9f, 0.6f, 0.1f));
  panel({0.5f, 0}, {250, 150}, {300, 140}, Color(0.2f, 0.5f, 0.9f));
  return g;
}

void RenderFrames(benchmark::State& state, bool uploadEveryFrame) {
  Engine::Options o;
  o.width = 1080;
  o.height = 1920;
  Engine engine(o);
  if (!GraphicsDevice::Ensure()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  Garage g = Build();
  Renderer& r = Renderer::Get();
  r.SetUploadEveryFrame(uploadEveryFrame);
  Color32 px;
  r.RenderScreen();  // warm caches and shaders
  r.ReadPixels(nullptr, 0, 0, 1, 1, &px);
  // GM_BENCH_SHOT=file.png keeps a picture of the scene for a look.
  if (const char* shot = std::getenv("GM_BENCH_SHOT"); shot && !uploadEveryFrame) r.SaveScreenshot(shot);
  r.ResetStats();
  int frame = 0;
  for (auto _ : state) {
    // Paint a patch of the body, as the tool does under the finger.
    auto& colors = g.body->EditColors();
    for (int i = 0; i < 200; ++i) colors[(frame * 200 + i) % colors.size()] = Color(0.8f, 0.1f, 0.1f, 1);
    ++frame;
    engine.Step();
    r.RenderScreen();
    r.ReadPixels(nullptr, 540, 960, 1, 1, &px);  // waits for the frame to finish
    benchmark::DoNotOptimize(px);
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["uploads_per_frame"] = static_cast<double>(r.stats().meshUploads) /
                                        static_cast<double>(std::max<int64_t>(1, state.iterations()));
}

void BM_RenderMainScene(benchmark::State& state) {
  RenderFrames(state, false);
}
void BM_RenderMainScene_BaselineUploadEveryFrame(benchmark::State& state) {
  RenderFrames(state, true);
}

BENCHMARK(BM_RenderMainScene)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_RenderMainScene_BaselineUploadEveryFrame)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3)
    ->UseRealTime();

// Headless frames of the garage while a close-up of the car is drawn into a 640x640 target that only the
// screen shows (as the rims shop's preview is): the straightforward form draws it in every frame, the engine
// when it is read, here once every 60 frames. Both must read the same picture.
std::vector<Color32> previewPicture;
double previewBaseline = 0;  // seconds per frame of the straightforward form

void PreviewFrames(benchmark::State& state, bool straightforward) {
  Engine::Options o;
  o.width = 1080;
  o.height = 1920;
  o.straightforward = straightforward;
  Engine engine(o);
  if (!GraphicsDevice::Ensure()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  Build();
  auto target = std::make_shared<RenderTexture>(640, 640);
  auto* look = SceneObject::Create("preview");
  look->transform().SetPosition({-1.6f, 1.2f, -2.4f});
  look->transform().LookAt({0, 0.8f, 0});
  Camera* preview = look->AddComponent<Camera>();
  preview->SetTargetTexture(target);
  preview->SetBackgroundColor(Color(0, 0, 0, 0));
  preview->SetFieldOfView(30);
  Renderer& r = Renderer::Get();
  engine.Step();
  std::vector<Color32> picture(640 * 640);
  r.ReadPixels(target.get(), 0, 0, 640, 640, picture.data());
  if (std::none_of(picture.begin(), picture.end(), [](Color32 c) { return c.a == 255; })) {
    state.SkipWithError("the preview shows nothing");
    return;
  }
  if (straightforward) {
    previewPicture = picture;
  } else if (!previewPicture.empty() && picture != previewPicture) {
    state.SkipWithError("the picture read differs from the one drawn in every frame");
    return;
  }
  r.ResetStats();
  int frame = 0;
  Color32 px;
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    engine.Step();
    if (++frame % 60 == 0) r.ReadPixels(target.get(), 320, 320, 1, 1, &px);
    benchmark::DoNotOptimize(px);
  }
  const double frames = static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
  const double perFrame =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / frames;
  state.counters["renders_per_frame"] = static_cast<double>(r.stats().cameraRenders) / frames;
  if (straightforward)
    previewBaseline = perFrame;
  else if (previewBaseline > 0)
    state.counters["speedup"] = previewBaseline / perFrame;
}

void BM_PreviewFrames_BaselineEveryFrame(benchmark::State& state) {
  PreviewFrames(state, true);
}
void BM_PreviewFrames(benchmark::State& state) {
  PreviewFrames(state, false);
}

BENCHMARK(BM_PreviewFrames_BaselineEveryFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();
BENCHMARK(BM_PreviewFrames)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
