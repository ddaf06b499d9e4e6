/*
 * Drives scene loading and the asset cache through a live engine, stepping frames by hand so that
 * a test can look at the state just before and just after deferred work is done. Two scenes are
 * registered once for the suite, and each test then gets an engine of its own from the fixture.
 * The checks cover when an async operation completes as well as what it leaves behind, mostly by
 * looking objects up by name.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneManager.h"

namespace gm {
namespace {

class SceneTest : public ::testing::Test {
 protected:
  // Runs once, before the first fixture and its engine exist, so the tests rely on registrations
  // outliving the engines built and destroyed after it.
  static void SetUpTestSuite() {
    SceneManager::Register(10, "main", [](Scene&) { SceneObject::Create("camera"); });
    SceneManager::Register(11, "garage", [](Scene&) {
      auto* floor = SceneObject::Create("floor");
      SceneObject::Create("lamp", &floor->transform());
    });
  }
  Engine engine;
};

TEST_F(SceneTest, AdditiveLoadCompletesInALaterFrame) {
  auto& scenes = SceneManager::Get();
  Scene main = scenes.LoadSceneNow(10, LoadSceneMode::Single);
  ASSERT_TRUE(main.IsValid());
  EXPECT_EQ(scenes.GetActiveScene(), main);
  engine.Step();

  bool completed = false;
  int64_t completedFrame = -1;
  AsyncOperation op = scenes.LoadSceneAsync(11, LoadSceneMode::Additive);
  op.OnCompleted([&] {
    completed = true;
    completedFrame = Time::frameCount();
  });
  // Noted before the step: the callback's frame must be strictly greater, so a load that finished
  // inside the requesting call would fail below.
  int64_t requested = Time::frameCount();
  EXPECT_FALSE(op.isDone());
  EXPECT_EQ(SceneObject::Find("floor"), nullptr);
  engine.Step();
  EXPECT_TRUE(completed);
  EXPECT_GT(completedFrame, requested);

  Scene garage = scenes.GetSceneByBuildIndex(11);
  ASSERT_TRUE(garage.isLoaded());
  // Lamp was created under floor's transform, so it is a child and the scene has one root, not
  // two.
  ASSERT_EQ(garage.GetRootObjects().size(), 1u);
  EXPECT_EQ(garage.GetRootObjects()[0]->Name(), "floor");
  EXPECT_EQ(scenes.GetActiveScene(), main);  // additive loads keep the active scene

  scenes.UnloadSceneAsync(garage);
  // Unloading is deferred too: lamp is still found right after the request and is gone one step
  // later, while the camera of the main scene stays.
  EXPECT_NE(SceneObject::Find("lamp"), nullptr);
  engine.Step();
  EXPECT_EQ(SceneObject::Find("lamp"), nullptr);
  EXPECT_NE(SceneObject::Find("camera"), nullptr);
}

TEST_F(SceneTest, SingleLoadKeepsOnlyObjectsMarkedToSurvive) {
  auto& scenes = SceneManager::Get();
  scenes.LoadSceneNow(10, LoadSceneMode::Single);
  auto* kept = SceneObject::Create("kit");
  SceneManager::KeepAcrossLoads(kept);
  Ref<SceneObject> keptRef(kept);
  scenes.LoadSceneAsync(11, LoadSceneMode::Single);
  engine.Step();
  EXPECT_EQ(SceneObject::Find("camera"), nullptr);
  EXPECT_TRUE(keptRef);
  EXPECT_EQ(scenes.GetActiveScene().buildIndex(), 11);
  // New objects land in the active scene.
  EXPECT_EQ(SceneObject::Create("x")->sceneHandle(), scenes.GetActiveScene().handle());
}

TEST_F(SceneTest, UnknownSceneFailsWithoutLoading) {
  // An unregistered build index gives an operation that is done at once, without a frame being
  // stepped.
  AsyncOperation op = SceneManager::Get().LoadSceneAsync(99);
  EXPECT_TRUE(op.isDone());
  EXPECT_TRUE(SceneManager::Get().LoadedScenes().empty());
}

struct Texture : Asset {};

TEST_F(SceneTest, ResourcesCacheAssetsAndReleaseUnusedOnesLater) {
  int made = 0;
  Resources::RegisterAsset("Test/tex", [&] {
    ++made;
    return std::make_shared<Texture>();
  });
  Resources::RegisterPrefab("Test/box", [](Transform* parent) {
    auto* o = SceneObject::Create("box", parent);
    SceneObject::Create("lid", &o->transform());
    return o;
  });
  auto a = Resources::Load<Texture>("Test/tex");
  auto b = Resources::Load<Texture>("Test/tex");
  EXPECT_EQ(a, b);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(Resources::Load<Texture>("Test/none"), nullptr);

  // These are the test's own references to the texture. Dropping them removes nothing yet, and
  // neither does the request below: the count stays 1 until the step, then falls to 0.
  a.reset();
  b.reset();
  AsyncOperation op = Resources::UnloadUnusedAssets();
  EXPECT_EQ(Resources::CachedCount(), 1u);
  engine.Step();
  EXPECT_TRUE(op.isDone());
  EXPECT_EQ(Resources::CachedCount(), 0u);

  SceneObject* box = Resources::Instantiate("Test/box");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(box->transform().Find("lid"), nullptr);
  EXPECT_EQ(Resources::Instantiate("Test/missing"), nullptr);
}

// The sold car's case: its object is destroyed in the same frame the release is asked for (destruction
// waits for the end of the frame); what it held leaves the cache a frame later.
TEST_F(SceneTest, AnAssetHeldByAnObjectDestroyedWithTheRequestLeavesTheCache) {
  struct Holder : Component {
    std::shared_ptr<Texture> held;
  };
  Resources::RegisterAsset("Test/held", [] { return std::make_shared<Texture>(); });
  SceneObject* o = SceneObject::Create("holder");
  o->AddComponent<Holder>()->held = Resources::Load<Texture>("Test/held");
  SceneObject::Destroy(o);
  AsyncOperation op = Resources::UnloadUnusedAssets();
  engine.Step();
  EXPECT_TRUE(op.isDone());
  engine.Step();
  EXPECT_EQ(Resources::CachedCount(), 0u);
}

}  // namespace
}  // namespace gm
