#include <gtest/gtest.h>

#include "GameFixture.h"
#include "game/core/CameraContainer.h"
#include "game/core/Layers.h"
#include "platform/core/LayerMask.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleSystem.h"

namespace Gearmend::test {
namespace {

// A rig whose authored settings differ from every value the modes set: the main camera sees everything at
// 60 degrees; the preview camera clears to a colour at depth -1, sees layer 0 only and is off; its two
// effects have a child each.
class CameraContainerTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    rig = gm::SceneObject::Create("rig");
    rig->transform().SetPosition({1, 2, 3});
    main = rig->AddComponent<gm::Camera>();
    main->SetFieldOfView(60);
    main->SetCullingMask(~0u);
    gm::SceneObject* preview = gm::SceneObject::Create("preview", &rig->transform());
    input = preview->AddComponent<gm::Camera>();
    input->SetClearFlags(gm::CameraClear::Color);
    input->SetDepth(-1);
    input->SetCullingMask(1u);
    input->SetEnabled(false);
    for (int i = 0; i < 2; ++i) {
      effects[i] = gm::SceneObject::Create("effect", &preview->transform());
      effects[i]->AddComponent<gm::ParticleSystem>();
      gm::SceneObject::Create("spark", &effects[i]->transform());
    }
    gm::SceneObject::Create("light", &rig->transform())->AddComponent<gm::Light>();
    container = std::make_unique<Manager::CameraContainer>(*rig);
  }
  // Every effect object on layer, at scale, playing or not.
  void ExpectEffects(int layer, float scale, bool playing) const {
    for (gm::SceneObject* e : effects) {
      EXPECT_EQ(e->layer(), layer);
      EXPECT_EQ(e->Child(0)->layer(), layer);
      EXPECT_EQ(e->transform().localScale(), gm::Vector3(scale, scale, scale));
      EXPECT_EQ(e->GetComponent<gm::ParticleSystem>()->isPlaying(), playing);
    }
  }
  void ExpectInputAsAuthored() const {
    EXPECT_EQ(input->clearFlags(), gm::CameraClear::Color);
    EXPECT_EQ(input->depth(), -1);
    EXPECT_EQ(input->cullingMask(), 1u);
    EXPECT_FALSE(input->enabled());
    EXPECT_EQ(input->fieldOfView(), 60);
  }

  gm::SceneObject* rig = nullptr;
  gm::SceneObject* effects[2] = {};
  gm::Camera* main = nullptr;
  gm::Camera* input = nullptr;
  std::unique_ptr<Manager::CameraContainer> container;
};

// The summary's view of the finished car: the rig turns with the pivot, the main camera draws the
// surroundings only and the preview camera draws over it with its effects; leaving restores all of it.
TEST_F(CameraContainerTest, SetPreviewShowsTheCarOverItsSurroundingsAndLeavingRestoresTheRig) {
  container->container->SetLocalRotation(gm::Quaternion(0, 0, 1, 0));
  container->SetPreview(true);
  EXPECT_EQ(rig->transform().parent(), container->container.Get());
  EXPECT_EQ(container->container->localRotation(), gm::Quaternion(1, 0, 0, 0));
  EXPECT_EQ(rig->transform().position(), gm::Vector3(1, 2, 3));
  EXPECT_EQ(main->cullingMask(), gm::LayerMask::Bit(Layers::Environment()));
  EXPECT_EQ(input->clearFlags(), gm::CameraClear::DepthOnly);
  EXPECT_EQ(input->depth(), 1);
  EXPECT_TRUE(input->enabled());
  ExpectEffects(Layers::Default(), 1, true);

  container->container->SetLocalRotation(gm::Quaternion(0, 0, 1, 0));  // the summary turns the car
  main->SetFieldOfView(80);
  input->SetFieldOfView(80);
  container->SetPreview(false);
  EXPECT_EQ(rig->transform().parent(), nullptr);
  EXPECT_NEAR(rig->transform().position().x, -1, 1e-5f);  // where the turn left it
  EXPECT_EQ(main->cullingMask(), ~0u);
  EXPECT_EQ(main->fieldOfView(), 60);
  ExpectInputAsAuthored();
  ExpectEffects(Layers::Default(), 1, false);
}

// One element (a rim, a colour) shown over the game: the preview camera draws the preview layer wide, the
// effects move there at three quarters of their size and play only when asked.
TEST_F(CameraContainerTest, SetElementPreviewDrawsThePreviewLayerAndLeavingRestoresIt) {
  for (bool withParticles : {false, true}) {
    SCOPED_TRACE(withParticles);
    container->SetElementPreview(true, withParticles);
    EXPECT_EQ(input->cullingMask(), gm::LayerMask::Bit(Layers::Preview()));
    EXPECT_EQ(input->fieldOfView(), 100);
    EXPECT_EQ(input->clearFlags(), gm::CameraClear::DepthOnly);
    EXPECT_EQ(input->depth(), 1);
    EXPECT_TRUE(input->enabled());
    ExpectEffects(Layers::Preview(), 0.75f, withParticles);
    EXPECT_EQ(main->cullingMask(), ~0u);  // the game camera is left alone

    container->SetElementPreview(false, withParticles);
    ExpectInputAsAuthored();
    ExpectEffects(Layers::Default(), 1, false);
  }
}

}  // namespace
}  // namespace Gearmend::test
