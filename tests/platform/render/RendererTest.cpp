#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/LayerMask.h"
#include "platform/core/Memory.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Rotation.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTestUtil.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

namespace gm {
namespace {

using testing::MakeQuad;
using testing::MakeRenderable;
using testing::MakeSphere;

constexpr int kCarLayer = 8;

float Luma(Color c) {
  return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

std::shared_ptr<Texture2D> Read(const std::shared_ptr<RenderTexture>& rt) {
  auto img = std::make_shared<Texture2D>(rt->width(), rt->height());
  RenderTexture::active = rt;
  EXPECT_TRUE(img->ReadPixels(0, 0, rt->width(), rt->height(), 0, 0));
  RenderTexture::active.reset();
  return img;
}

Camera* MakeCamera(Vector3 position, std::shared_ptr<RenderTexture> target) {
  auto* o = SceneObject::Create("camera");
  o->transform().SetPosition(position);
  auto* cam = o->AddComponent<Camera>();
  cam->SetTargetTexture(std::move(target));
  cam->SetBackgroundColor(Color(0, 0, 0, 0));
  return cam;
}

// Signed distance of p from the edge a-b, positive on the inner side of a clockwise triangle.
float EdgeDistance(Vector2 a, Vector2 b, Vector2 p) {
  Vector2 e = b - a;
  float len = std::sqrt(e.x * e.x + e.y * e.y);
  return ((p.x - a.x) * e.y - (p.y - a.y) * e.x) / std::max(len, 1e-6f);
}

// How far inside the triangle p lies (negative: outside), whatever its screen winding.
float InsideDistance(const Vector2 t[3], Vector2 p) {
  float d0 = EdgeDistance(t[0], t[1], p), d1 = EdgeDistance(t[1], t[2], p), d2 = EdgeDistance(t[2], t[0], p);
  float inner = std::min({d0, d1, d2});
  float outer = std::min({-d0, -d1, -d2});
  return std::max(inner, outer);
}

TEST(RendererTest, LayerCameraCoversExactlyTheProjectedTriangles) {
  Engine engine;
  GM_REQUIRE_GL();
  LayerMask::Define(kCarLayer, "Car");
  // The "car": scattered triangles facing the camera, plus one facing away that must not show.
  auto car = std::make_shared<Mesh>();
  std::vector<Vector3> v = {{-1.2f, -0.4f, 0},   {-0.9f, 0.8f, 0.1f}, {-0.2f, 0.1f, -0.2f},  // front
                            {0.1f, -0.9f, 0.3f}, {0.3f, 0.2f, 0},     {0.9f, -0.5f, 0},      // front
                            {0.2f, 0.5f, 0},     {0.8f, 1.0f, 0},     {0.5f, 1.3f, 0}};      // back
  car->SetVertices(v);
  car->SetColors(std::vector<Color>(v.size(), Color(0.6f, 0.2f, 0.1f)));
  car->SetTriangles({0, 1, 2, 3, 4, 5, 6, 7, 8}, 0);
  car->RecalculateNormals();
  auto paint = std::make_shared<Material>();
  auto* carObject = MakeRenderable("car", car, {paint}, kCarLayer);
  carObject->transform().SetPosition({0.1f, 0.05f, 0});
  carObject->transform().SetEulerAngles({0, 10, 0});
  // The garage behind, on the default layer.
  MakeRenderable("wall", MakeQuad(20, 20, Color(0.5f, 0.5f, 0.5f)), {std::make_shared<Material>()})
      ->transform()
      .SetPosition({0, 0, 3});
  auto* light = SceneObject::Create("sun")->AddComponent<Light>();
  light->transform().SetEulerAngles({50, 30, 0});

  const int h = static_cast<int>(std::lround(128.0 * 1920 / 1080));
  auto rt = RenderTexture::GetTemporary(128, h, 24);
  Camera* cam = MakeCamera({0, 0, -4}, rt);
  cam->SetCullingMask(LayerMask::GetMask({"Car"}));
  cam->SetFieldOfView(40);
  ASSERT_TRUE(cam->Render());
  auto img = Read(rt);
  RenderTexture::ReleaseTemporary(rt);

  // Project the front triangles on the CPU.
  std::vector<std::array<Vector2, 3>> tris;
  Matrix4 model = carObject->transform().localToWorldMatrix();
  for (int t = 0; t < 2; ++t) {
    std::array<Vector2, 3> s;
    for (int k = 0; k < 3; ++k) {
      Vector3 p = cam->WorldToScreenPoint(Vector3(model * Vector4(v[t * 3 + k], 1)));
      s[k] = Vector2(p.x, p.y);
    }
    tris.push_back(s);
  }
  int inside = 0, outside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 128; ++x) {
      Vector2 centre(x + 0.5f, y + 0.5f);
      float best = -1e9f;
      for (auto& t : tris) best = std::max(best, InsideDistance(t.data(), centre));
      uint8_t a = img->GetPixel32(x, y).a;
      if (best > 1.0f) {
        ++inside;
        EXPECT_GT(a, 0) << "uncovered at " << x << "," << y;
      } else if (best < -1.0f) {
        ++outside;
        EXPECT_EQ(a, 0) << "covered at " << x << "," << y;
      }
    }
  EXPECT_GT(inside, 300);  // the triangles are a fair part of the picture
  EXPECT_GT(outside, 10000);
}

TEST(RendererTest, MeshesGoToTheGpuOnlyWhenTheyChange) {
  Engine engine;
  GM_REQUIRE_GL();
  auto a = MakeSphere(0.5f, 8, 12), b = MakeSphere(0.5f, 8, 12);
  MakeRenderable("a", a, {std::make_shared<Material>()})->transform().SetPosition({-0.6f, 0, 0});
  MakeRenderable("b", b, {std::make_shared<Material>()})->transform().SetPosition({0.6f, 0, 0});
  auto rt = std::make_shared<RenderTexture>(64, 64);
  MakeCamera({0, 0, -4}, rt);
  Renderer& r = Renderer::Get();
  RenderSettings::SetShadowDistance(0);
  // Headless, a target camera draws in the frames whose picture is read.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      engine.Step();
      Read(rt);
    }
  };
  frames(3);
  EXPECT_EQ(r.stats().cameraRenders, 3);
  EXPECT_EQ(r.stats().meshUploads, 2);
  a->EditColors()[0] = Color(1, 0, 0);
  frames(2);
  EXPECT_EQ(r.stats().meshUploads, 3);  // only the changed mesh, once
  // The straightforward form uploads every mesh once in every frame.
  r.SetUploadEveryFrame(true);
  frames(2);
  EXPECT_EQ(r.stats().meshUploads, 7);
}

TEST(RendererTest, HeadlessScreenIsDrawnOnlyWhenAPictureIsNeeded) {
  Engine engine(Engine::Options{.headless = true, .width = 90, .height = 160});
  GM_REQUIRE_GL();
  MakeRenderable("ball", MakeSphere(1, 8, 12, Color(0.9f, 0.1f, 0.1f)), {std::make_shared<Material>()});
  Camera* cam = MakeCamera({0, 0, -5}, nullptr);
  cam->SetBackgroundColor(Color(0, 0, 1, 1));
  Renderer& r = Renderer::Get();
  engine.Run(5);
  EXPECT_EQ(r.stats().cameraRenders, 0);
  r.RequestScreenRender();
  engine.Step();
  EXPECT_EQ(r.stats().screenRenders, 1);
  auto shot = r.CaptureScreen();
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width(), 90);
  EXPECT_EQ(shot->height(), 160);
  Color centre = shot->GetPixel(45, 80), corner = shot->GetPixel(2, 2);
  EXPECT_GT(centre.r, 0.3f);
  EXPECT_LT(centre.b, 0.2f);
  EXPECT_NEAR(corner.b, 1, 0.01);
}

TEST(RendererTest, CamerasDrawInDepthOrderAndDepthOnlyKeepsThePictureBelow) {
  Engine engine;
  GM_REQUIRE_GL();
  LayerMask::Define(9, "Preview");
  auto rt = std::make_shared<RenderTexture>(64, 64);
  MakeRenderable("big", MakeQuad(3, 3, Color(0, 1, 0)), {std::make_shared<Material>("Unlit/Color")});
  MakeRenderable("small", MakeQuad(0.5f, 0.5f, Color(1, 0, 0)), {std::make_shared<Material>("Unlit/Color")},
                 9)
      ->transform()
      .SetPosition({0, 0, 2});  // behind the big quad, yet drawn over it
  Camera* main = MakeCamera({0, 0, -5}, rt);
  main->SetCullingMask(LayerMask::Bit(0));
  main->SetBackgroundColor(Color(0, 0, 1, 1));
  Camera* preview = MakeCamera({0, 0, -5}, rt);
  preview->SetCullingMask(LayerMask::Bit(9));
  preview->SetClearFlags(CameraClear::DepthOnly);
  preview->SetDepth(1);
  main->SetDepth(0);
  engine.Step();
  auto img = Read(rt);
  EXPECT_EQ(img->GetPixel32(32, 32), (Color32{255, 0, 0, 255}));  // preview over main
  EXPECT_EQ(img->GetPixel32(20, 20), (Color32{0, 255, 0, 255}));  // main's quad stays
  EXPECT_EQ(img->GetPixel32(1, 1), (Color32{0, 0, 255, 255}));    // main's background stays
  // Swapped order: the preview draws first and the main camera's clear wipes it.
  preview->SetDepth(-1);
  engine.Step();
  img = Read(rt);
  EXPECT_EQ(img->GetPixel32(32, 32), (Color32{0, 255, 0, 255}));
  // Nothing: the previous picture stays under a camera that does not clear.
  preview->SetEnabled(false);
  main->SetClearFlags(CameraClear::Nothing);
  main->sceneObject().transform().SetPosition({100, 0, -5});  // sees nothing any more
  engine.Step();
  img = Read(rt);
  EXPECT_EQ(img->GetPixel32(32, 32), (Color32{0, 255, 0, 255}));
}

TEST(RendererTest, GlossAndMetalChangeTheLookOfThePaint) {
  Engine engine;
  GM_REQUIRE_GL();
  auto sphere = MakeSphere(1, 32, 48, Color(0.55f, 0.25f, 0.15f));
  auto rusted = std::make_shared<Material>();
  rusted->SetFloat("_Glossiness", 0);
  rusted->SetFloat("_Metallic", 0.1f);
  auto fresh = std::make_shared<Material>();
  fresh->SetFloat("_Glossiness", 0.9f);
  fresh->SetFloat("_Metallic", 0.8f);
  auto* body = MakeRenderable("body", sphere, {rusted});
  auto* light = SceneObject::Create("sun")->AddComponent<Light>();
  light->transform().SetEulerAngles({35, -20, 0});
  auto rt = std::make_shared<RenderTexture>(96, 96);
  Camera* cam = MakeCamera({0, 0, -3.2f}, rt);
  cam->SetFieldOfView(50);
  ASSERT_TRUE(cam->Render());
  auto dull = Read(rt);
  body->GetComponent<MeshRenderer>()->SetMaterial(fresh);
  ASSERT_TRUE(cam->Render());
  auto shiny = Read(rt);
  float dullPeak = 0, shinyPeak = 0, diff = 0;
  int n = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) {
      if (dull->GetPixel32(x, y).a == 0) continue;
      Color a = dull->GetPixel(x, y), b = shiny->GetPixel(x, y);
      dullPeak = std::max(dullPeak, Luma(a));
      shinyPeak = std::max(shinyPeak, Luma(b));
      diff += std::abs(Luma(a) - Luma(b));
      ++n;
    }
  ASSERT_GT(n, 1000);
  EXPECT_GT(shinyPeak, dullPeak + 0.2f);  // a sharp highlight on fresh paint
  EXPECT_GT(diff / n, 0.05f);             // and a different look all over
}

TEST(RendererTest, LightMaskAndShadowsDarkenWhatTheyShould) {
  Engine engine;
  GM_REQUIRE_GL();
  LayerMask::Define(10, "Unlit");
  auto floor = std::make_shared<Mesh>();
  floor->SetVertices({{-3, 0, -3}, {-3, 0, 3}, {3, 0, 3}, {3, 0, -3}});
  floor->SetNormals(std::vector<Vector3>(4, Vector3(0, 1, 0)));
  floor->SetColors(std::vector<Color>(4, Color::White()));
  floor->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
  auto mat = std::make_shared<Material>();
  mat->SetFloat("_Glossiness", 0);
  auto* floorObject = MakeRenderable("floor", floor, {mat});
  MakeRenderable("ball", MakeSphere(0.5f, 12, 16), {mat})->transform().SetPosition({0, 1.2f, 0});
  auto* light = SceneObject::Create("sun")->AddComponent<Light>();
  light->transform().SetEulerAngles({90, 0, 0});  // straight down
  light->SetShadows(LightShadows::Hard);
  auto rt = std::make_shared<RenderTexture>(64, 64);
  Camera* cam = MakeCamera({0, 6, 0}, rt);
  cam->transform().SetEulerAngles({90, 0, 0});
  cam->SetCullingMask(LayerMask::Bit(0) | LayerMask::Bit(10));
  cam->SetFieldOfView(60);
  // Look at the floor only: hide the ball from the camera, not from the light.
  cam->SetCullingMask(LayerMask::Bit(0));
  floorObject->SetLayer(10);
  cam->SetCullingMask(LayerMask::Bit(10));
  ASSERT_TRUE(cam->Render());
  auto shadowed = Read(rt);
  float under = Luma(shadowed->GetPixel(32, 32)), beside = Luma(shadowed->GetPixel(6, 6));
  EXPECT_LT(under, beside - 0.2f);
  light->SetShadows(LightShadows::None);
  ASSERT_TRUE(cam->Render());
  auto open = Read(rt);
  EXPECT_NEAR(Luma(open->GetPixel(32, 32)), Luma(open->GetPixel(31, 33)), 0.02f);
  EXPECT_GT(Luma(open->GetPixel(32, 32)), under + 0.2f);
  // A light that does not reach the floor's layer leaves only the ambient light.
  light->SetCullingMask(LayerMask::Bit(0));
  ASSERT_TRUE(cam->Render());
  auto dark = Read(rt);
  EXPECT_LT(Luma(dark->GetPixel(6, 6)), beside - 0.2f);
}

TEST(RendererTest, TransparentQueueBlendsOverOpaque) {
  Engine engine;
  GM_REQUIRE_GL();
  MakeRenderable("back", MakeQuad(4, 4, Color(0, 0, 1)), {std::make_shared<Material>("Unlit/Color")})
      ->transform()
      .SetPosition({0, 0, 1});
  auto glass = std::make_shared<Material>("Unlit/Transparent");
  glass->SetColor(Color(1, 0, 0, 0.5f));
  glass->SetRenderQueue(Material::kTransparentQueue);
  // Added first, drawn last: the queue decides.
  MakeRenderable("glass", MakeQuad(1, 1), {glass})->transform().SetPosition({0, 0, 0});
  auto rt = std::make_shared<RenderTexture>(32, 32);
  Camera* cam = MakeCamera({0, 0, -3}, rt);
  ASSERT_TRUE(cam->Render());
  auto img = Read(rt);
  Color32 c = img->GetPixel32(16, 16);
  EXPECT_NEAR(c.r, 128, 2);
  EXPECT_NEAR(c.b, 127, 2);
}

// The painter's silhouette: a coverage draw of some rows leaves there the alpha a full draw leaves, for
// opaque and lit meshes, transparent ones (vertex colour, material colour and an image's alpha) and what
// shows through them; colours are not drawn and the rows outside are not touched.
TEST(RendererTest, CoverageLeavesTheAlphaOfAFullDrawInItsRows) {
  Engine engine;
  GM_REQUIRE_GL();
  MakeRenderable("body", MakeSphere(0.8f, 12, 16, Color(0.6f, 0.2f, 0.1f, 0.7f)),
                 {std::make_shared<Material>()})
      ->transform()
      .SetPosition({-0.4f, 0.2f, 0.5f});
  auto fade = std::make_shared<Texture2D>(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) fade->SetPixel32(x, y, {255, 255, 255, 200});
  fade->Apply();
  auto glass = std::make_shared<Material>("Unlit/Transparent");
  glass->SetColor(Color(1, 1, 1, 0.6f));
  glass->SetTexture("_MainTex", fade);
  glass->SetRenderQueue(Material::kTransparentQueue);
  MakeRenderable("glass", MakeQuad(1.6f, 1.2f, Color(0.2f, 0.4f, 1, 0.5f)), {glass})
      ->transform()
      .SetPosition({0.5f, -0.3f, 0});
  auto* light = SceneObject::Create("sun")->AddComponent<Light>();
  light->transform().SetEulerAngles({50, 30, 0});

  auto full = std::make_shared<RenderTexture>(64, 96), cover = std::make_shared<RenderTexture>(64, 96);
  Camera* cam = MakeCamera({0, 0, -4}, full);
  ASSERT_TRUE(cam->Render());
  auto a = Read(full);
  cam->SetTargetTexture(cover);
  ASSERT_TRUE(Renderer::Get().ClearTexture(cover, 0.3f, 0.3f, 0.3f, 0.5f));
  ASSERT_TRUE(Renderer::Get().RenderCoverage(*cam, 20, 60));
  auto b = Read(cover);
  int covered = 0, partial = 0;
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 64; ++x) {
      Color32 p = a->GetPixel32(x, y), q = b->GetPixel32(x, y);
      if (y < 20 || y >= 80) {
        ASSERT_EQ(q.a, 128) << x << "," << y << " outside the rows";
        continue;
      }
      ASSERT_EQ(q.a, p.a) << x << "," << y;
      covered += p.a > 0;
      partial += p.a > 0 && p.a < 255;
    }
  EXPECT_GT(covered, 64 * 60 / 6);
  EXPECT_GT(partial, 20) << "the transparent quad shows its own alpha";
}

TEST(RendererTest, TheSameSceneGivesTheSamePixels) {
  std::vector<Color32> first;
  for (int run = 0; run < 2; ++run) {
    Engine engine;
    GM_REQUIRE_GL();
    MakeRenderable("ball", MakeSphere(1, 16, 24, Color(0.3f, 0.6f, 0.2f)), {std::make_shared<Material>()});
    auto* light = SceneObject::Create("sun")->AddComponent<Light>();
    light->transform().SetEulerAngles({40, 30, 0});
    auto rt = std::make_shared<RenderTexture>(48, 48);
    Camera* cam = MakeCamera({0.3f, 0.2f, -3}, rt);
    ASSERT_TRUE(cam->Render());
    auto img = Read(rt);
    if (run == 0)
      first = img->GetPixels32();
    else
      EXPECT_EQ(img->GetPixels32(), first);
  }
}

TEST(RendererTest, SubMeshesUseTheirOwnMaterials) {
  Engine engine;
  GM_REQUIRE_GL();
  auto m = MakeQuad(2, 1);
  // Left half in sub-mesh 0, right half in sub-mesh 1.
  m->SetVertices({{-1, -0.5f, 0}, {-1, 0.5f, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {1, 0.5f, 0}, {1, -0.5f, 0}});
  m->SetColors(std::vector<Color>(6, Color::White()));
  m->SetNormals(std::vector<Vector3>(6, Vector3(0, 0, -1)));
  m->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
  m->SetTriangles({3, 2, 4, 3, 4, 5}, 1);
  auto red = std::make_shared<Material>("Unlit/Color");
  red->SetColor(Color(1, 0, 0));
  auto green = std::make_shared<Material>("Unlit/Color");
  green->SetColor(Color(0, 1, 0));
  MakeRenderable("two", m, {red, green});
  auto rt = std::make_shared<RenderTexture>(64, 32);
  Camera* cam = MakeCamera({0, 0, -2}, rt);
  ASSERT_TRUE(cam->Render());
  auto img = Read(rt);
  EXPECT_EQ(img->GetPixel32(24, 16), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(img->GetPixel32(40, 16), (Color32{0, 255, 0, 255}));
}

TEST(RendererTest, MaterialsCanIgnoreTheVertexColoursOfASharedMesh) {
  Engine engine;
  GM_REQUIRE_GL();
  // One mesh tinted blue per vertex: the paint half shows the tint, the glass half keeps its own colour.
  auto m = MakeQuad(2, 1);
  m->SetVertices({{-1, -0.5f, 0}, {-1, 0.5f, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {1, 0.5f, 0}, {1, -0.5f, 0}});
  m->SetColors(std::vector<Color>(6, Color(0, 0, 1)));
  m->SetNormals(std::vector<Vector3>(6, Vector3(0, 0, -1)));
  m->SetTriangles({0, 1, 2, 0, 2, 3}, 0);
  m->SetTriangles({3, 2, 4, 3, 4, 5}, 1);
  auto paint = std::make_shared<Material>("Unlit/Color");
  paint->SetColor(Color(1, 1, 1));
  auto glass = std::make_shared<Material>("Unlit/Color");
  glass->SetColor(Color(1, 0, 0));
  glass->SetFloat("_VertexColor", 0);
  MakeRenderable("shared", m, {paint, glass});
  auto rt = std::make_shared<RenderTexture>(64, 32);
  Camera* cam = MakeCamera({0, 0, -2}, rt);
  ASSERT_TRUE(cam->Render());
  auto img = Read(rt);
  EXPECT_EQ(img->GetPixel32(24, 16), (Color32{0, 0, 255, 255}));
  EXPECT_EQ(img->GetPixel32(40, 16), (Color32{255, 0, 0, 255}));
}

// Headless, nothing else waits for the GPU: drawing that outruns the software driver's threads must not
// pile up command queues in the heap, and what a frame drew must not stay with the driver afterwards.
TEST(RendererTest, HeadlessDrawingLeavesTheDriverHoldingNothingOfIt) {
  Engine engine(Engine::Options{.headless = true, .width = 90, .height = 160});
  GM_REQUIRE_GL();
  RenderSettings::SetShadowDistance(0);
  // Much to fill (layers of large quads) and much to sort into tiles (a dense ball) in every frame.
  for (int i = 0; i < 24; ++i)
    MakeRenderable("layer", MakeQuad(4, 4, Color(0.1f * float(i % 10), 0.5f, 0.2f)),
                   {std::make_shared<Material>()})
        ->transform()
        .SetPosition({0, 0, 0.01f * float(i)});
  MakeRenderable("ball", MakeSphere(0.8f, 120, 160), {std::make_shared<Material>()})
      ->transform()
      .SetPosition({0, 0, -0.5f});
  Camera* cam = MakeCamera({0, 0, -3}, std::make_shared<RenderTexture>(1024, 1024));
  // Frames that draw the screen draw the target camera in them, and nothing reads them back.
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Renderer::Get().RequestScreenRender();
      engine.Step();
    }
  };
  frames(5);
  ASSERT_EQ(Renderer::Get().stats().cameraRenders, 5);
  const int64_t settled = Memory::HeapInUse();
  frames(40);
  EXPECT_LT(Memory::HeapInUse() - settled, 512 * 1024) << "the heap grew over 40 frames of the same drawing";
  // A frame that draws nothing lets the driver go of the last frame's drawing: a drawing of nothing after
  // it finds nothing more to free.
  cam->SetEnabled(false);
  engine.Step();
  const int64_t held = Memory::HeapInUse();
  auto tiny = std::make_shared<RenderTexture>(1, 1);
  ASSERT_TRUE(Renderer::Get().ClearTexture(tiny, 0, 0, 0, 0));
  Color32 pixel;
  ASSERT_TRUE(Renderer::Get().ReadPixels(tiny.get(), 0, 0, 1, 1, &pixel));
  EXPECT_LT(held - Memory::HeapInUse(), 256 * 1024) << "the driver still held the last frame's drawing";
}

// Headless, a target camera's picture is drawn when something reads it; a frame nobody reads is skipped.
TEST(RendererTest, HeadlessTargetPicturesAreDrawnWhenRead) {
  Engine engine(Engine::Options{.headless = true, .width = 90, .height = 160});
  GM_REQUIRE_GL();
  RenderSettings::SetShadowDistance(0);
  MakeRenderable("ball", MakeSphere(0.8f, 8, 12, Color(1, 0, 0)),
                 {std::make_shared<Material>("Unlit/Color")});
  auto rt = std::make_shared<RenderTexture>(32, 32);
  Camera* cam = MakeCamera({0, 0, -3}, rt);
  cam->SetBackgroundColor(Color(0, 0, 1, 1));
  Renderer& r = Renderer::Get();
  auto renders = [&] { return r.stats().cameraRenders; };
  const Color32 red{255, 0, 0, 255}, green{0, 255, 0, 255};
  engine.Run(5);
  EXPECT_EQ(renders(), 0) << "frames nobody read were drawn";
  EXPECT_EQ(Read(rt)->GetPixel32(16, 16), red);
  EXPECT_EQ(renders(), 1);
  Read(rt);
  EXPECT_EQ(renders(), 1) << "a frame's picture is drawn once";
  // A frame that draws the screen draws the targets in it.
  r.RequestScreenRender();
  engine.Step();
  EXPECT_EQ(renders(), 2);
  Read(rt);
  EXPECT_EQ(renders(), 2);
  // Cleared whole: the frame's picture would never show.
  engine.Step();
  ASSERT_TRUE(r.ClearTexture(rt, 0, 1, 0, 1));
  EXPECT_EQ(Read(rt)->GetPixel32(16, 16), green);
  EXPECT_EQ(renders(), 2);
  // A camera given another target, or disabled, first draws what it owes the one it leaves.
  engine.Step();
  auto other = std::make_shared<RenderTexture>(32, 32);
  cam->SetTargetTexture(other);
  EXPECT_EQ(renders(), 3);
  EXPECT_EQ(Read(rt)->GetPixel32(16, 16), red);
  engine.Step();
  cam->SetEnabled(false);
  EXPECT_EQ(renders(), 4);
  EXPECT_EQ(Read(other)->GetPixel32(16, 16), red);
}

// The pictures drawn when read are the pictures drawn in every frame (the straightforward form): two
// cameras sharing a target, one that never clears and so keeps every frame's drawing, and a screen that
// shows a target.
TEST(RendererTest, TargetPicturesDrawnWhenReadAreThoseOfEveryFrame) {
  std::vector<std::vector<Color32>> pictures[2];
  for (int form = 0; form < 2; ++form) {
    Engine engine(Engine::Options{.headless = true, .width = 48, .height = 64, .straightforward = form == 0});
    GM_REQUIRE_GL();
    RenderSettings::SetShadowDistance(0);
    LayerMask::Define(9, "Preview");
    LayerMask::Define(10, "Screen");
    SceneObject* ball = MakeRenderable("ball", MakeSphere(0.4f, 8, 12, Color(1, 0, 0)),
                                       {std::make_shared<Material>("Unlit/Color")});
    MakeRenderable("badge", MakeQuad(1, 1, Color(0, 1, 0)), {std::make_shared<Material>("Unlit/Color")}, 9);
    auto shared = std::make_shared<RenderTexture>(32, 32), trail = std::make_shared<RenderTexture>(32, 32);
    Camera* main = MakeCamera({0, 0, -4}, shared);
    main->SetCullingMask(LayerMask::Bit(0));
    main->SetBackgroundColor(Color(0, 0, 1, 1));
    Camera* badge = MakeCamera({0, 0, -4}, shared);
    badge->SetCullingMask(LayerMask::Bit(9));
    badge->SetClearFlags(CameraClear::DepthOnly);
    badge->SetDepth(1);
    Camera* tracer = MakeCamera({0, 0, -4}, trail);
    tracer->SetCullingMask(LayerMask::Bit(0));
    tracer->SetClearFlags(CameraClear::Nothing);
    auto shown = std::make_shared<Material>("Unlit/Texture");
    shown->SetTexture("_MainTex", shared);
    auto quad = MakeQuad(2, 2);
    quad->SetUV({{0, 0}, {0, 1}, {1, 1}, {1, 0}});
    MakeRenderable("screenQuad", quad, {shown}, 10)->transform().SetPosition({30, 0, 0});
    Camera* screen = MakeCamera({30, 0, -2}, nullptr);
    screen->SetCullingMask(LayerMask::Bit(10));
    for (int frame = 1; frame <= 6; ++frame) {
      ball->transform().SetPosition({-1.8f + 0.6f * float(frame), 0.3f * float(frame % 2), 0});
      engine.Step();
      if (frame == 3 || frame == 5) {
        pictures[form].push_back(Read(shared)->GetPixels32());
        pictures[form].push_back(Read(trail)->GetPixels32());
      }
    }
    auto shot = Renderer::Get().CaptureScreen();
    ASSERT_TRUE(shot);
    pictures[form].push_back(shot->GetPixels32());
  }
  ASSERT_EQ(pictures[0].size(), 5u);
  for (size_t i = 0; i < pictures[0].size(); ++i)
    EXPECT_EQ(pictures[1][i], pictures[0][i]) << "picture " << i;
  // The trail holds every frame's ball: more of it by the fifth frame than by the third.
  auto reds = [](const std::vector<Color32>& p) {
    return std::count_if(p.begin(), p.end(), [](Color32 c) { return c.r > 200 && c.a > 0; });
  };
  EXPECT_GT(reds(pictures[0][3]), reds(pictures[0][1]) + 20);
  // The shared target holds the badge over the main camera's ball; the screen shows both.
  EXPECT_EQ(pictures[0][2][16 * 32 + 16], (Color32{0, 255, 0, 255}));
  const std::vector<Color32>& shot = pictures[0][4];
  EXPECT_GT(std::count_if(shot.begin(), shot.end(), [](Color32 c) { return c.g > 200; }), 40);
  EXPECT_GT(reds(shot), 20);
}

}  // namespace
}  // namespace gm
