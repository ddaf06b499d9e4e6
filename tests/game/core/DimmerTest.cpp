#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "game/core/Dimmer.h"
#include "game/core/Manager.h"
#include "game/core/SetRotation.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Rotation.h"

namespace Gearmend::test {
namespace {

class DimmerTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    Manager* manager = StartManager();
    ASSERT_NE(manager, nullptr);
    dimmer = manager->dimmer.Get();
    // Up to cover at half time and down again: 0.5 s in all, 15 frames each way.
    gm::Curve curve;
    curve.AddKey(0, 0);
    curve.AddKey(0.5f, 1);
    curve.AddKey(1, 0);
    curve.SetLinearTangents();
    dimmer->curve = curve;
    dimmer->duration = 0.5f;
  }
  Dimmer* dimmer = nullptr;
};

TEST_F(DimmerTest, ExecuteCoversOnceThenClearsAndShowHoldsUntilHide) {
  int covered = 0;
  dimmer->Execute(0.5f, [&] { ++covered; });
  EXPECT_FLOAT_EQ(dimmer->transform().localPosition().z, 0.51f);
  std::vector<float> alpha;
  while (dimmer->IsActive() && alpha.size() < 60) {
    Frames(1);
    alpha.push_back(dimmer->Alpha());
    if (alpha.size() == 14) {
      EXPECT_EQ(covered, 0);
    }
    if (alpha.size() == 15) {
      EXPECT_EQ(covered, 1);
    }
  }
  EXPECT_EQ(alpha.size(), 30u);
  EXPECT_EQ(covered, 1);
  EXPECT_NEAR(alpha[14], 1, 1e-4f);
  EXPECT_NEAR(alpha.back(), 0, 1e-4f);

  dimmer->Show(0.3f, [&] { ++covered; });
  Frames(90);
  EXPECT_TRUE(dimmer->IsActive());
  EXPECT_NEAR(dimmer->Alpha(), 1, 1e-4f);
  EXPECT_EQ(covered, 2);
  dimmer->Hide();
  Frames(15);
  EXPECT_FALSE(dimmer->IsActive());
  EXPECT_EQ(covered, 2);
}

TEST_F(DimmerTest, HideClearsWithinHalfTheDurationAndNeverDarkensAgain) {
  struct Case {
    const char* name;
    bool hold;    // Show rather than Execute
    int before;   // frames before Hide
    bool called;  // the callback ran before Hide
  };
  for (Case c : {Case{"darkening show", true, 6, false}, Case{"held show", true, 40, true},
                 Case{"clearing execute", false, 21, true}}) {
    SCOPED_TRACE(c.name);
    int covered = 0;
    if (c.hold)
      dimmer->Show(0.3f, [&] { ++covered; });
    else
      dimmer->Execute(0.3f, [&] { ++covered; });
    Frames(c.before);
    ASSERT_TRUE(dimmer->IsActive());
    float last = dimmer->Alpha();
    dimmer->Hide();
    int frames = 0;
    while (dimmer->IsActive() && frames < 60) {
      Frames(1);
      ++frames;
      EXPECT_LE(dimmer->Alpha(), last + 1e-4f) << "darker again after " << frames << " frames";
      last = dimmer->Alpha();
    }
    EXPECT_LE(frames, 16);
    EXPECT_FALSE(dimmer->IsActive());
    EXPECT_EQ(covered, c.called ? 1 : 0);
  }
  // Hide on an inactive dimmer does nothing.
  dimmer->Hide();
  EXPECT_FALSE(dimmer->IsActive());
}

// Also when the first fade is shorter than a frame: it covers and ends in the same frame as the callback
// starts the next one, which must not be switched off with it.
TEST_F(DimmerTest, ACoverCallbackThatStartsAnotherFadeKeepsItRunning) {
  for (float duration : {0.5f, 0.01f}) {
    SCOPED_TRACE(duration);
    dimmer->duration = duration;
    int second = 0;
    dimmer->Execute(0.3f, [&] { dimmer->Show(0.3f, [&] { ++second; }); });
    Frames(40);  // past the end of the first fade
    EXPECT_TRUE(dimmer->IsActive());
    EXPECT_EQ(second, 1);
    dimmer->Hide();
    Frames(40);
    EXPECT_FALSE(dimmer->IsActive());
  }
}

TEST(SetRotationTest, FacesStraightDownWhateverItsParent) {
  gm::Engine engine;
  gm::SceneObject* parent = gm::SceneObject::Create("parent");
  parent->transform().SetRotation(gm::Rotation::Euler(10, 70, -30));
  gm::SceneObject* child = gm::SceneObject::Create("child", &parent->transform());
  child->AddComponent<SetRotation>();
  gm::Vector3 forward = child->transform().forward();
  EXPECT_NEAR(forward.x, 0, 1e-5f);
  EXPECT_NEAR(forward.y, -1, 1e-5f);
  EXPECT_NEAR(forward.z, 0, 1e-5f);
  EXPECT_NEAR(child->transform().up().z, 1, 1e-5f);
}

}  // namespace
}  // namespace Gearmend::test
