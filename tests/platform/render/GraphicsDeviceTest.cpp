// The headless context's release: the software driver's threads end with it (the game releases it before it
// exits, so none is left when the leak checker suspends the process), and drawing afterwards gets a new one.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/GraphicsDevice.h"
#include "platform/render/RenderTestUtil.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

namespace gm {
namespace {

size_t ThreadCount() {
  size_t n = 0;
  for ([[maybe_unused]] auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// The count once it has settled at `expected` (a joined thread can stay listed for a moment), else the last.
size_t ThreadCountSettlingAt(size_t expected) {
  size_t n = ThreadCount();
  for (int i = 0; i < 200 && n != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    n = ThreadCount();
  }
  return n;
}

// Clears a small target to `c` through a camera and reads the middle pixel back.
Color Drawn(Color c) {
  auto rt = RenderTexture::GetTemporary(8, 8, 24);
  auto* cam = SceneObject::Create("camera")->AddComponent<Camera>();
  cam->SetTargetTexture(rt);
  cam->SetBackgroundColor(c);
  EXPECT_TRUE(cam->Render());
  Texture2D img(8, 8);
  RenderTexture::active = rt;
  EXPECT_TRUE(img.ReadPixels(0, 0, 8, 8, 0, 0));
  RenderTexture::active.reset();
  SceneObject::DestroyImmediate(&cam->sceneObject());
  return img.GetPixel(4, 4);
}

TEST(GraphicsDeviceTest, ReleasingTheHeadlessContextEndsTheDriversThreadsAndDrawingLaterMakesANewOne) {
  Engine engine;
  const size_t before = ThreadCount();
  GM_REQUIRE_GL();
  EXPECT_NEAR(Drawn(Color(1, 0, 0, 1)).r, 1.0f, 0.01f);
  // The software driver draws on threads of its own: otherwise this test shows nothing.
  ASSERT_GT(ThreadCount(), before);
  const uint64_t generation = GraphicsDevice::generation();

  GraphicsDevice::ReleaseHeadless();
  EXPECT_EQ(ThreadCountSettlingAt(before), before);
  EXPECT_NE(GraphicsDevice::generation(), generation) << "objects of the released context must be forgotten";
  GraphicsDevice::ReleaseHeadless();  // nothing left to release

  // The renderer notices the new context and draws in it.
  Color c = Drawn(Color(0, 0, 1, 1));
  EXPECT_NEAR(c.b, 1.0f, 0.01f);
  EXPECT_NEAR(c.r, 0.0f, 0.01f);
  GraphicsDevice::ReleaseHeadless();
  EXPECT_EQ(ThreadCountSettlingAt(before), before);
}

}  // namespace
}  // namespace gm
