/*
 * Checks built content once it exists in the engine: the camera rig, the layer names, the
 * dynamometer and each level's garage. The rig comes straight from its builder, while the scene
 * tests register the scenes with a hook, load one and compare the parts the hook received with the
 * scene's root. The hook must be in place before the load, because its captured copy is what the
 * later checks read. Shapes are judged by measuring meshes and transforms.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "ContentFixture.h"
#include "content/ContentLayers.h"
#include "content/ContentRegistry.h"
#include "content/GarageGenerator.h"
#include "content/MainSceneBuilder.h"
#include "platform/core/LayerMask.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneManager.h"

namespace gm::content::test {
namespace {

TEST_F(ContentTest, CameraRigHasPreviewCameraParticlesAndLight) {
  CameraRigParts rig = MainSceneBuilder::BuildCameraRig();
  ASSERT_NE(rig.camera, nullptr);
  EXPECT_EQ(rig.camera->tag(), "MainCamera");
  EXPECT_EQ(Camera::main(), rig.main);
  SceneObject* preview = rig.camera->Child(0);
  EXPECT_EQ(preview->GetComponent<Camera>(), rig.preview);
  EXPECT_FALSE(rig.preview->enabled());
  // The higher depth puts the preview camera's picture over the main camera's once it is switched
  // on.
  EXPECT_GT(rig.preview->depth(), rig.main->depth());
  ASSERT_GE(preview->ChildCount(), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(preview->Child(i)->GetComponent<ParticleSystem>(), rig.particles[i]);
    EXPECT_FALSE(rig.particles[i]->isPlaying());
  }
  EXPECT_EQ(rig.camera->GetComponentInChildren<Light>(true), rig.light);
  EXPECT_EQ(rig.main->cullingMask() & LayerMask::GetMask({"Preview"}), 0u);
  EXPECT_NE(rig.main->cullingMask() & LayerMask::GetMask({"Default", "Environment", "Shadow", "Tool"}), 0u);
}

TEST_F(ContentTest, LayersAreNamedOnce) {
  struct Case {
    const char* name;
    int layer;
  };
  // Masks are built from names and objects are placed by constant, so a mismatch here would leave
  // objects on a layer that such a mask misses.
  for (Case c : {Case{"Default", ContentLayers::Default}, Case{"Environment", ContentLayers::Environment},
                 Case{"Preview", ContentLayers::Preview}, Case{"Tool", ContentLayers::Tool},
                 Case{"Shadow", ContentLayers::Shadow}, Case{"UI", ContentLayers::UI}})
    EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
}

TEST_F(ContentTest, DynamometerRollersCarryEveryWheel) {
  DynamometerParts seen;
  ContentRegistry::Hooks hooks;
  hooks.onDynamometer = [&](const DynamometerParts& p) { seen = p; };
  ContentRegistry::RegisterScenes(TestCatalogue(), hooks);
  Scene scene = SceneManager::Get().LoadSceneNow(GarageGenerator::kDynamometerScene);
  ASSERT_EQ(scene.GetRootObjects().size(), 1u);
  ASSERT_EQ(seen.root, scene.GetRootObjects()[0]);
  ASSERT_TRUE(seen.front && seen.back && seen.light);
  EXPECT_GT(seen.front->position().z, 0);
  EXPECT_LT(seen.back->position().z, 0);
  for (int w = 0; w < 4; ++w) {
    ASSERT_EQ(seen.rolls[w].size(), 2u) << w;
    // Wheels run round the car: 0 and 3 are at the front (positive z), 1 and 2 at the back, and 0
    // and 1 have negative x.
    Transform* rig = (w == 0 || w == 3) ? seen.front : seen.back;
    for (Transform* roller : seen.rolls[w]) {
      EXPECT_EQ(roller->parent(), rig);
      EXPECT_EQ(roller->position().x < 0, w == 0 || w == 1);
      Bounds b = roller->sceneObject().GetComponent<MeshFilter>()->mesh()->bounds();
      EXPECT_NEAR(b.size().z, 2 * GarageGenerator::kRollerRadius, 0.03f);
    }
    // A wheel of any of the cars' radii standing on the floor over its pair touches both rollers.
    for (float r : {0.3f, 0.35f, 0.41f})
      for (Transform* roller : seen.rolls[w]) {
        Vector3 c = roller->localPosition();
        // Seen from the side, the wheel's centre is at z 0 and height r, and two circles touch
        // when their centres are as far apart as the sum of their radii. The 0.02 tolerance lets
        // one fixed pair of rollers serve all three radii.
        float d = std::hypot(c.z, r - c.y);
        EXPECT_NEAR(d, r + GarageGenerator::kRollerRadius, 0.02f) << "radius " << r;
      }
  }
}

TEST_F(ContentTest, EveryGarageIsOneRoomOfItsOwnLookWithTheCarsPlaceClear) {
  std::set<std::tuple<float, float, float>> floors;
  ContentRegistry::Hooks hooks;
  GarageParts seen;
  hooks.onGarage = [&](int, const GarageParts& p) { seen = p; };
  ContentRegistry::RegisterScenes(TestCatalogue(), hooks);
  for (int level = 0; level < TestCatalogue().levelCount; ++level) {
    Scene scene = SceneManager::Get().LoadSceneNow(GarageGenerator::kFirstGarageScene + level);
    auto roots = scene.GetRootObjects();
    ASSERT_EQ(roots.size(), 1u) << "the game hides the garage through its first root";
    EXPECT_EQ(seen.root, roots[0]);
    // Levels 2 and 3 alone have a light; elsewhere the pointer must stay null.
    EXPECT_EQ(seen.light != nullptr, level == 2 || level == 3);
    auto renderers = roots[0]->GetComponentsInChildren<MeshRenderer>();
    ASSERT_GT(renderers.size(), 5u);
    for (MeshRenderer* r : renderers) {
      EXPECT_EQ(r->sceneObject().layer(), ContentLayers::Environment);
      if (r->sceneObject().Name() == "Floor") {
        Color c = r->material()->color();
        // The set merges equal colours, so two levels with the same floor leave it smaller than
        // levelCount at the end.
        floors.insert({c.r, c.g, c.b});
      }
      // Nothing stands where the car and its corner cameras are.
      if (r->sceneObject().Name() == "Walls" || r->sceneObject().Name() == "Ceiling") continue;
      Matrix4 toWorld = r->transform().localToWorldMatrix();
      int inside = 0;
      for (const Vector3& v : r->GetComponent<MeshFilter>()->mesh()->vertices()) {
        Vector3 w(toWorld * Vector4(v, 1));
        // The clear box is 4.8 wide, 7.8 long and 2.6 high round the origin. It starts at 0.02 so
        // that a floor lying at height 0 does not count as an obstacle.
        if (std::fabs(w.x) < 2.4f && std::fabs(w.z) < 3.9f && w.y > 0.02f && w.y < 2.6f) ++inside;
      }
      EXPECT_EQ(inside, 0) << "level " << level << ": " << r->sceneObject().Name();
    }
    SceneManager::Get().UnloadSceneAsync(scene);
    // The unload is asynchronous, so frames have to pass for it to proceed before the next garage
    // is loaded.
    engine->Step();
    engine->Step();
  }
  EXPECT_EQ(floors.size(), static_cast<size_t>(TestCatalogue().levelCount)) << "each level has its own floor";
}

}  // namespace
}  // namespace gm::content::test
