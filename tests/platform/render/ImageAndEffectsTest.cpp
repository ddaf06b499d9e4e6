/*
 * Checks image files, sprites, particles and video by their visible results: pixels, particle
 * counts and event counts. The PNG tests work in memory, with no engine or GL context. Those that
 * draw or read a target create an Engine first and then require GL. In them the picture goes from
 * a component through a camera or player into a RenderTexture, and from there into a Texture2D
 * whose pixels are compared. That last step reads whichever target is set in the static
 * RenderTexture::active, so it has to be set before reading and is reset afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderTestUtil.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture2D.h"
#include "platform/render/VideoPlayer.h"

namespace gm {
namespace {

namespace fs = std::filesystem;

// Copies the whole target into a new image of the same size. A failed read is recorded by
// EXPECT_TRUE but does not end the calling test, which still gets a non-null image.
std::shared_ptr<Texture2D> ReadBack(const std::shared_ptr<RenderTexture>& rt) {
  auto img = std::make_shared<Texture2D>(rt->width(), rt->height());
  RenderTexture::active = rt;
  EXPECT_TRUE(img->ReadPixels(0, 0, rt->width(), rt->height(), 0, 0));
  RenderTexture::active.reset();
  return img;
}

// The camera stands 5 units in front of the origin, looking along +z. Its background is fully
// transparent, so alpha 0 in the picture means that nothing was drawn there.
Camera* LookingCamera(std::shared_ptr<RenderTexture> rt) {
  auto* o = SceneObject::Create("camera");
  o->transform().SetPosition({0, 0, -5});
  auto* cam = o->AddComponent<Camera>();
  cam->SetTargetTexture(std::move(rt));
  cam->SetBackgroundColor(Color(0, 0, 0, 0));
  return cam;
}

TEST(Texture2DTest, PngRoundTripKeepsPixelsAndOrientation) {
  Texture2D img(3, 2);
  img.SetPixel32(0, 0, {255, 0, 0, 255});  // bottom left
  img.SetPixel32(2, 1, {0, 0, 255, 128});  // top right, half transparent
  // Colour under a low alpha: premultiplying would lose it, as 10 * 40 / 255 rounds to 2, which
  // turns back into 13.
  img.SetPixel32(1, 1, {10, 20, 30, 40});
  std::vector<uint8_t> png = img.EncodeToPNG();
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(png));
  EXPECT_EQ(back.width(), 3);
  EXPECT_EQ(back.height(), 2);
  EXPECT_EQ(back.GetPixels32(), img.GetPixels32());
  // PNG stores the top row first: the first pixel of the file is our top-left one, (0, 1).
  Texture2D topRow(1, 1);
  // Loading replaces the size too: topRow starts as 1x1 and must become 1x2 for (0, 1) to exist.
  Texture2D marker(1, 2);
  marker.SetPixel32(0, 1, {1, 2, 3, 255});
  ASSERT_TRUE(topRow.LoadImage(marker.EncodeToPNG()));
  EXPECT_EQ(topRow.GetPixel32(0, 1), (Color32{1, 2, 3, 255}));
  // Bad data leaves the image as it was.
  std::vector<uint8_t> junk = {1, 2, 3, 4, 5};
  EXPECT_FALSE(back.LoadImage(junk));
  // Half the file still begins with the PNG signature, so recognising the format is not enough to
  // accept it.
  png.resize(png.size() / 2);
  EXPECT_FALSE(back.LoadImage(png));
  EXPECT_EQ(back.width(), 3);
  EXPECT_EQ(back.GetPixel32(0, 0), (Color32{255, 0, 0, 255}));
}

TEST(Texture2DTest, OnePassPngOfAPictureDecodesAsTheStraightforwardOne) {
  // A picture-like image (gradients, noise, a flat block) large enough for several deflate blocks.
  Texture2D img(301, 157);
  // A fixed seed and wrapping 32-bit arithmetic give the same noise in every run.
  uint32_t noise = 12345;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      noise = noise * 1664525u + 1013904223u;
      // The flat block spans x 201 to 300 and y 101 to 156, 5600 equal pixels. Elsewhere the casts
      // wrap, so the gradients jump: y = 86 gives 258, stored as 2.
      bool flat = x > 200 && y > 100;
      img.SetPixel32(x, y,
                     flat ? Color32{9, 8, 7, 255}
                          : Color32{static_cast<uint8_t>(x), static_cast<uint8_t>(y * 3),
                                    static_cast<uint8_t>(noise >> 24), static_cast<uint8_t>(255 - (x ^ y))});
    }
  // The two encoders may write different bytes, so only the decoded pixels are compared, each with
  // the source image.
  std::vector<uint8_t> fast = img.EncodeToPNG(), plain = img.EncodeToPNGStraightforward();
  ASSERT_FALSE(fast.empty());
  ASSERT_FALSE(plain.empty());
  Texture2D a(1, 1), b(1, 1);
  ASSERT_TRUE(a.LoadImage(fast));
  ASSERT_TRUE(b.LoadImage(plain));
  EXPECT_EQ(a.width(), 301);
  EXPECT_EQ(a.height(), 157);
  EXPECT_EQ(a.GetPixels32(), img.GetPixels32());
  EXPECT_EQ(b.GetPixels32(), img.GetPixels32());
  // Still compressed: the flat block and the gradients take far less than the raw pixels.
  EXPECT_LT(fast.size(), size_t(301) * 157 * 4);
}

TEST(Texture2DTest, ReadPixelsCopiesABlockOfTheActiveTarget) {
  Engine engine;
  GM_REQUIRE_GL();
  auto rt = RenderTexture::GetTemporary(16, 8);
  ASSERT_TRUE(Renderer::Get().ClearTexture(rt, 1, 0, 0, 1));
  RenderTexture::active = rt;
  Texture2D img(4, 4);
  img.Fill(Color(0, 0, 1, 1));
  // A 2x2 block to (1, 1); reading past the texture's edge gives transparent black.
  ASSERT_TRUE(img.ReadPixels(15, 7, 2, 2, 1, 1));
  RenderTexture::active.reset();
  // Of the block only texel (15, 7) lies inside the 16x8 target, and it lands at (1, 1). Source
  // (16, 8) is outside and overwrites (2, 2) with zeros, while (0, 0) is not part of the block and
  // stays blue.
  EXPECT_EQ(img.GetPixel32(1, 1), (Color32{255, 0, 0, 255}));
  EXPECT_EQ(img.GetPixel32(2, 2), (Color32{0, 0, 0, 0}));
  EXPECT_EQ(img.GetPixel32(0, 0), (Color32{0, 0, 255, 255}));
  RenderTexture::ReleaseTemporary(rt);
  // A released target comes back from the pool.
  EXPECT_EQ(RenderTexture::GetTemporary(16, 8), rt);
}

TEST(SpriteRendererTest, DrawsItsSpriteTintedInTheCameraLayers) {
  Engine engine;
  GM_REQUIRE_GL();
  auto tex = std::make_shared<Texture2D>(2, 1);
  tex->SetPixel32(0, 0, {255, 255, 255, 255});
  tex->SetPixel32(1, 0, {255, 255, 255, 0});
  // Without point filtering the opaque and the transparent texel would blend into each other.
  tex->SetFilterMode(FilterMode::Point);
  auto* o = SceneObject::Create("spray");
  auto* sr = o->AddComponent<SpriteRenderer>();
  sr->SetSprite(Sprite::Create(tex, 1));  // 2 x 1 world units
  sr->SetColor(Color(0, 1, 0, 1));
  auto rt = std::make_shared<RenderTexture>(40, 40);
  Camera* cam = LookingCamera(rt);
  cam->SetFieldOfView(40);
  ASSERT_TRUE(cam->Render());
  auto img = ReadBack(rt);
  // The sprite spans x -1 to 1, so its two texels are centred at -0.5 and 0.5. Projecting those
  // points finds the pixels to test without fixing screen positions by hand.
  Vector3 left = cam->WorldToScreenPoint({-0.5f, 0, 0}), right = cam->WorldToScreenPoint({0.5f, 0, 0});
  EXPECT_EQ(img->GetPixel32(int(left.x), int(left.y)), (Color32{0, 255, 0, 255}));
  EXPECT_EQ(img->GetPixel32(int(right.x), int(right.y)).a, 0);  // the transparent texel
  // The sprite is now on layer 3 and the mask holds only bit 0, so the pixel that was green must
  // be empty.
  o->SetLayer(3);
  cam->SetCullingMask(1u << 0);
  ASSERT_TRUE(cam->Render());
  EXPECT_EQ(ReadBack(rt)->GetPixel32(int(left.x), int(left.y)).a, 0);
}

TEST(ParticleSystemTest, PlayStopRadiusColourAndSize) {
  Engine engine;
  auto* o = SceneObject::Create("sparks");
  o->transform().SetPosition({1, 2, 3});
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->SetEmissionRate(120);
  // With no speed the particles stay where they were born, so their distance from the emitter
  // tests the shape radius alone. The lifetime of 10 seconds outlasts the run, so none expires and
  // upsets the counts.
  ps->SetStartSpeed(0);
  ps->SetStartLifetime(10);
  ps->SetShapeRadius(0.5f);
  ps->SetStartColor(Color(1, 0.5f, 0, 1));
  ps->SetStartSize(0.2f);
  ps->SetSizeMultiplier(2);
  engine.Run(10);
  EXPECT_EQ(ps->particleCount(), 0);  // not playing yet
  ps->Play();
  engine.Run(30);  // half a second at 120 per second
  EXPECT_NEAR(ps->particleCount(), 60, 2);
  for (const auto& p : ps->particles()) {
    EXPECT_LE(glm::length(p.position - Vector3(1, 2, 3)), 0.5f + 1e-4f);
    EXPECT_EQ(p.color, Color(1, 0.5f, 0, 1));
  }
  // Start size 0.2 times the multiplier 2 gives 0.4.
  EXPECT_NEAR(ps->CurrentSize(ps->particles().front()), 0.4f, 0.02f);
  ps->Stop();
  int count = ps->particleCount();
  engine.Run(10);
  EXPECT_EQ(ps->particleCount(), count);  // no new ones; the living ones stay
  EXPECT_FALSE(ps->isPlaying());
  // Passing true also removes the living particles, which the plain Stop above leaves.
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
  // The same settings give the same particles (own seeded generator).
  Engine again;
  auto* o2 = SceneObject::Create("sparks");
  auto* ps2 = o2->AddComponent<ParticleSystem>();
  auto* o3 = SceneObject::Create("sparks");
  auto* ps3 = o3->AddComponent<ParticleSystem>();
  ps2->Play();
  ps3->Play();
  again.Run(20);
  ASSERT_EQ(ps2->particleCount(), ps3->particleCount());
  EXPECT_EQ(ps2->particles().back().position, ps3->particles().back().position);
}

TEST(ParticleSystemTest, ParticlesShowInTheirCamerasPicture) {
  Engine engine;
  GM_REQUIRE_GL();
  auto* ps = SceneObject::Create("puff")->AddComponent<ParticleSystem>();
  ps->SetStartSpeed(0);
  ps->SetShapeRadius(0);
  ps->SetStartSize(1);
  ps->SetStartLifetime(5);
  ps->SetStartColor(Color(1, 1, 0, 1));
  // Emits without Play. Zero speed and radius put the single particle at the origin, in the middle
  // of the camera's view.
  ps->Emit(1);
  auto rt = std::make_shared<RenderTexture>(32, 32);
  Camera* cam = LookingCamera(rt);
  ASSERT_TRUE(cam->Render());
  Color32 c = ReadBack(rt)->GetPixel32(16, 16);
  EXPECT_GT(c.r, 200);
  EXPECT_GT(c.g, 200);
  EXPECT_LT(c.b, 30);
  EXPECT_GT(c.a, 200);
}

TEST(VideoPlayerTest, PlaysIntoItsTextureWithEvents) {
  Engine engine;
  GM_REQUIRE_GL();
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  fs::path dir = fs::temp_directory_path() / ("gm_video_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  Texture2D still(4, 4);
  still.Fill(Color(0, 1, 1, 1));
  ASSERT_TRUE(still.SaveToPNG((dir / "poster.png").string()));

  auto* vp = SceneObject::Create("video")->AddComponent<VideoPlayer>();
  auto rt = std::make_shared<RenderTexture>(8, 8, 0);
  vp->SetTargetTexture(rt);
  vp->SetPlaceholderLength(0.5);
  // The counters are not reset between the three playbacks, so later expectations are totals: two
  // ends are one from the still and one from the looping stream.
  int prepared = 0, ends = 0, errors = 0;
  vp->prepareCompleted.Subscribe([&](VideoPlayer*) { ++prepared; });
  vp->loopPointReached.Subscribe([&](VideoPlayer*) { ++ends; });
  vp->errorReceived.Subscribe([&](VideoPlayer*, const std::string&) { ++errors; });
  vp->SetUrl("file://" + (dir / "poster.png").string());
  vp->Play();
  EXPECT_FALSE(vp->isPlaying());  // preparing completes in a later frame
  engine.Step();
  engine.Step();
  EXPECT_EQ(prepared, 1);
  EXPECT_TRUE(vp->isPlaying());
  EXPECT_EQ(ReadBack(rt)->GetPixel32(4, 4), (Color32{0, 255, 255, 255}));
  // 0.5 seconds are 30 frames at 60 per second, so 40 frames pass the end.
  engine.Run(40);  // past the end, not looping
  EXPECT_EQ(ends, 1);
  EXPECT_FALSE(vp->isPlaying());
  // A stream URL plays the moving stand-in picture, looping.
  vp->SetUrl("https://example.invalid/clip.mp4");
  vp->SetLooping(true);
  vp->Play();
  engine.Run(3);
  auto first = ReadBack(rt);
  engine.Run(10);
  EXPECT_NE(ReadBack(rt)->GetPixels32(), first->GetPixels32());
  // 53 frames since Play lie between one length (30) and two (60), so the loop point is reached
  // just once more.
  engine.Run(40);
  EXPECT_EQ(ends, 2);
  EXPECT_TRUE(vp->isPlaying());
  // A missing local file is an error.
  vp->SetUrl((dir / "missing.mp4").string());
  vp->Play();
  engine.Run(2);
  EXPECT_EQ(errors, 1);
  EXPECT_FALSE(vp->isPrepared());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace gm
