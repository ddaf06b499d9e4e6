#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "CarTestKit.h"
#include "GameFixture.h"
#include "content/ContentMaterials.h"
#include "content/DrillToolBuilder.h"
#include "content/WheelGenerator.h"
#include "game/core/Control.h"
#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "game/core/Replacer.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Vectors.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Resources.h"

namespace Gearmend::test {
namespace {

using State = Replacer::State;

// The wheel phase on a box car at the origin (wheels 0.3 high, so scale 0.6), with the drill of the main
// scene. Wheel models 0 and 1 have screws; a test may register a model without any.
class ReplacerTest : public GameFixture {
 protected:
  static void SetUpTestSuite() {
    GameFixture::SetUpTestSuite();
    gm::content::ContentMaterials::Register(3);
    gm::content::WheelGenerator::Register(3);
    TestCar spec;
    spec.wheelChangeAvailable = true;
    RegisterTestCar("alpha", spec);
  }
  void SetUp() override {
    GameFixture::SetUp();
    StartManager();
    Manager::DrillUnlocked().SetValue(true);
    Manager::DynamometerUnlocked().SetValue(true);
    Manager::WheelId().SetValue(1);
    replacer = Replacer::Assemble(gm::content::DrillToolBuilder::Build());
    Manager::LoadObject(0);
    car = Manager::RepairableObject();
    ASSERT_TRUE(car);
    Frames(1);
    Manager::SetPhase(2);
    ASSERT_EQ(Manager::Phase(), 2);
    Replacer::RimAttached.Subscribe([this] { ++rimsAttached; });
  }
  void TearDown() override {
    gm::content::WheelGenerator::Register(3);
    GameFixture::TearDown();
  }

  static void Hold(bool held) { Control::Report(held); }
  bool RunUntil(const std::function<bool()>& done, int limit = 1500) {
    for (int i = 0; i < limit && !done(); ++i) Frames(1);
    return done();
  }
  Wheel& WheelInView() { return car->wheels[static_cast<size_t>(Manager::View())]; }
  bool Released(const Screw& s) const { return s.rigidbody && !s.rigidbody->isKinematic(); }
  // How far a screw stands out of its wheel along x.
  static float Outward(const Wheel& w, const Screw& s) {
    return std::abs(s.transform->position().x) - std::abs(w.transform->position().x);
  }
  // One whole wheel, holding through each drill step and pressing anew for the second.
  void ChangeWheel() {
    Hold(true);
    ASSERT_TRUE(RunUntil([&] { return replacer->state() == State::Remove; }));
    ASSERT_TRUE(RunUntil([&] { return replacer->state() == State::Finalize; }));
    Hold(true);
    int before = rimsAttached;
    ASSERT_TRUE(RunUntil([&] { return rimsAttached > before; }));
    Hold(false);
    Frames(1);
  }

  Replacer* replacer = nullptr;
  RepairableObject* car = nullptr;
  int rimsAttached = 0;
};

TEST_F(ReplacerTest, TheDrillTakesEachScrewOutWhileHeldAndAReleaseLeavesTheScrewWhereItIs) {
  Frames(1);
  Replacer::ObjectContainer* drill = replacer->Drill();
  ASSERT_TRUE(drill && drill->Active());
  ASSERT_TRUE(drill->rotor());
  Wheel& wheel = car->wheels[0];
  ASSERT_GE(wheel.screws.size(), 5u);
  const float s = wheel.scale;
  const float seated = Outward(wheel, wheel.screws[0]);
  // On the left side the drill points into the car (+x) and waits 0.17 wheel scales out of the screw.
  EXPECT_NEAR((drill->Rotation() * gm::Vector3(0, 0, 1)).x, 1, 1e-4f);
  EXPECT_NEAR(gm::Vectors::Distance(drill->Position(), replacer->IdleSpot(false)), 0, 1e-4f);
  EXPECT_FLOAT_EQ(replacer->IdleSpot(false).x, wheel.screws[0].transform->position().x - s * 0.17f);

  // Half-way through the first screw the finger lets go.
  Hold(true);
  ASSERT_TRUE(RunUntil([&] { return Outward(wheel, wheel.screws[0]) > seated + s * 0.05f; }));
  Hold(false);
  gm::Vector3 halfWay = wheel.screws[0].transform->position();
  Frames(40);
  EXPECT_EQ(replacer->index(), 0);
  EXPECT_FALSE(Released(wheel.screws[0]));
  EXPECT_NEAR(gm::Vectors::Distance(wheel.screws[0].transform->position(), halfWay), 0, 1e-5f);
  EXPECT_NEAR(gm::Vectors::Distance(drill->Position(), replacer->IdleSpot(false)), 0, 0.01f);
  EXPECT_LT(std::abs(replacer->RotorSpeed()), 10);

  // Pressed again, the drill comes back and the screw goes on from where it was until it drops off.
  Hold(true);
  Frames(1);
  EXPECT_NEAR(gm::Vectors::Distance(wheel.screws[0].transform->position(), halfWay), 0, 1e-5f);
  ASSERT_TRUE(RunUntil([&] { return replacer->index() == 1; }));
  EXPECT_TRUE(Released(wheel.screws[0]));
  EXPECT_EQ(wheel.screws[0].transform->parent(), &car->transform());
  EXPECT_GE(Outward(wheel, wheel.screws[0]), seated + s * 0.1f - 1e-4f);
  EXPECT_FALSE(Released(wheel.screws[1]));
  EXPECT_EQ(wheel.screws[1].transform->parent(), wheel.transform.Get());

  // Held on, the drill goes screw by screw without a new press; the last one ends the unscrewing and
  // the press with it.
  std::vector<int> order;
  ASSERT_TRUE(RunUntil([&] {
    if (order.empty() || order.back() != replacer->index()) order.push_back(replacer->index());
    return replacer->state() == State::Remove;
  }));
  for (size_t i = 1; i < order.size(); ++i) EXPECT_EQ(order[i], order[i - 1] + 1);
  EXPECT_EQ(order.back(), static_cast<int>(wheel.screws.size()) - 1);
  for (const Screw& screw : wheel.screws) EXPECT_TRUE(Released(screw));
  EXPECT_FALSE(Control::Input);
  EXPECT_EQ(rimsAttached, 0);
}

// Held, a screw eases out towards a point 0.17 wheel scales out of its seat: each frame it goes a fixed share
// of what is left, so three steps in a row show where it is heading.
TEST_F(ReplacerTest, AScrewEasesOutTowardsAPointASixthOfAWheelScaleOut) {
  Frames(1);
  Wheel& wheel = car->wheels[0];
  const float s = wheel.scale;
  const float seated = Outward(wheel, wheel.screws[0]);
  Hold(true);
  std::vector<float> out;
  ASSERT_TRUE(RunUntil([&] {
    out.push_back(Outward(wheel, wheel.screws[0]));
    return replacer->index() == 1;
  }));
  // The first three steps once the drill has reached the screw.
  size_t i = 0;
  while (i < out.size() && out[i] <= seated + 1e-6f) ++i;
  ASSERT_LT(i + 4, out.size());
  const float d1 = out[i + 1] - out[i], d2 = out[i + 2] - out[i + 1];
  ASSERT_GT(d2, 0.0f);
  const float share = 1 - d2 / d1;
  ASSERT_GT(share, 0.0f);
  EXPECT_NEAR(out[i] + d1 / share - seated, 0.17f * s, 0.002f);
}

TEST_F(ReplacerTest, ReleasedScrewsFallWithPhysicsAndGoWithTheOldWheel) {
  Frames(1);
  Wheel& wheel = car->wheels[0];
  gm::Ref<gm::SceneObject> first = wheel.screws[0].gameObject;
  Hold(true);
  ASSERT_TRUE(RunUntil([&] { return replacer->index() == 1; }));
  Hold(false);
  float y = first->transform().position().y;
  Frames(10);
  EXPECT_LT(first->transform().position().y, y - 0.05f);
  // Unscrewed screws stay with the car until the wheel that lost them is replaced.
  Hold(true);
  ASSERT_TRUE(RunUntil([&] { return replacer->state() == State::Attach; }));
  Frames(1);
  EXPECT_FALSE(first);
}

TEST_F(ReplacerTest, TheNewWheelRollsInAndScrewsOnOnlyUnderAFreshPress) {
  Frames(1);
  const gm::Vector3 centre = car->wheelPositions[0];
  gm::Ref<gm::SceneObject> old = car->wheels[0].gameObject();
  Hold(true);
  ASSERT_TRUE(RunUntil([&] { return replacer->state() == State::Remove; }));
  // The old wheel leaves 0.3 outward and then forward; the chosen rim comes in from behind.
  float farthest = 0;
  ASSERT_TRUE(RunUntil([&] {
    if (old) farthest = std::max(farthest, old->transform().position().z - centre.z);
    return replacer->state() == State::Attach;
  }));
  EXPECT_GT(farthest, 1.1f);
  Frames(1);
  EXPECT_FALSE(old);
  Wheel& fresh = car->wheels[0];
  ASSERT_TRUE(fresh.gameObject());
  EXPECT_EQ(fresh.gameObject()->Name(), "wheel_1");
  EXPECT_LT(fresh.transform->position().z, centre.z);
  ASSERT_TRUE(RunUntil([&] { return replacer->state() == State::Finalize; }));
  EXPECT_NEAR(gm::Vectors::Distance(fresh.transform->position(), centre), 0, 0.01f);
  const float s = fresh.scale;
  // The same model fitted plainly shows where its screws sit.
  Wheel reference(1);
  reference.transform->SetPosition(centre);
  reference.transform->SetLocalScale(gm::Vector3(s, s, s));
  const float seated = Outward(reference, reference.screws[0]);
  gm::SceneObject::Destroy(reference.gameObject());
  for (const Screw& screw : fresh.screws) EXPECT_NEAR(Outward(fresh, screw), seated + s * 0.1f, 0.02f * s);

  // The finger held since the unscrewing was let go by the replacer: nothing turns until a new press.
  gm::Vector3 first = fresh.screws[0].transform->position();
  Frames(60);
  EXPECT_NEAR(gm::Vectors::Distance(fresh.screws[0].transform->position(), first), 0, 1e-5f);
  Hold(true);
  ASSERT_TRUE(RunUntil([&] { return rimsAttached == 1; }));
  for (const Screw& screw : fresh.screws) {
    EXPECT_FALSE(Released(screw));
    EXPECT_NEAR(Outward(fresh, screw), seated, 0.02f * s);
  }
  EXPECT_TRUE(car->wheels[0].replaced);
  EXPECT_FALSE(Control::Input);
  EXPECT_EQ(replacer->state(), State::Prepare);
  EXPECT_EQ(Manager::Stage(), 1);
  EXPECT_FLOAT_EQ(car->PhasePrecision, 0.25f);

  // The next wheel waits for a press of its own; then the drill starts there from its first screw.
  Frames(1);
  EXPECT_TRUE(replacer->Drill()->Active());
  EXPECT_EQ(replacer->index(), 0);
  Wheel& next = car->wheels[1];
  gm::Vector3 screw = next.screws[0].transform->position();
  Frames(60);
  EXPECT_NEAR(gm::Vectors::Distance(next.screws[0].transform->position(), screw), 0, 1e-5f);
  EXPECT_EQ(rimsAttached, 1);
}

TEST_F(ReplacerTest, TheFourthWheelEndsThePhaseThroughTheCar) {
  std::vector<int> ended;
  Manager::OnPhaseEnded.Subscribe([&ended](int phase) { ended.push_back(phase); });
  std::vector<int> stages;
  for (int w = 0; w < 4; ++w) {
    SCOPED_TRACE(w);
    stages.push_back(Manager::View());
    ChangeWheel();
    if (HasFatalFailure()) return;
    EXPECT_EQ(Manager::Phase(), w < 3 ? 2 : 3);
  }
  EXPECT_EQ(stages, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(rimsAttached, 4);
  EXPECT_EQ(car->ReplacedWheels(), 4);
  EXPECT_EQ(ended, (std::vector<int>{2}));
  // Outside the wheel phase the drill is put away and a press does nothing.
  EXPECT_FALSE(replacer->Drill()->Active());
  Hold(true);
  Frames(30);
  EXPECT_FALSE(replacer->Drill()->Active());
  EXPECT_EQ(rimsAttached, 4);
}

TEST_F(ReplacerTest, WithoutAChosenRimTheStockWheelIsFitted) {
  Manager::WheelId().SetValue(-1);
  Frames(1);
  ChangeWheel();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(car->wheels[0].gameObject());
  EXPECT_EQ(car->wheels[0].gameObject()->Name(), "wheel_0");
  EXPECT_GE(car->wheels[0].screws.size(), 5u);
  EXPECT_TRUE(car->wheels[0].replaced);
}

TEST_F(ReplacerTest, AWheelWithoutScrewsIsTakenOffAndPutOnAtAPress) {
  // Model 2 has neither screws nor colliders.
  gm::Resources::RegisterPrefab(gm::content::WheelGenerator::WheelPath(2), [](gm::Transform* parent) {
    return gm::content::WheelGenerator::BuildWheelLook(2, parent);
  });
  Manager::WheelId().SetValue(2);
  Frames(1);
  ChangeWheel();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(car->wheels[0].screws.empty());
  EXPECT_TRUE(car->wheels[0].replaced);
  EXPECT_EQ(Manager::Stage(), 1);
}

TEST_F(ReplacerTest, ASoldCarTakesItsLooseScrewsWithIt) {
  Frames(1);
  gm::Ref<gm::SceneObject> loose = car->wheels[0].screws[0].gameObject;
  Hold(true);
  ASSERT_TRUE(RunUntil([&] { return replacer->index() == 1; }));
  Hold(false);
  Manager::LoadObject(0);
  Frames(2);
  EXPECT_FALSE(loose);
}

}  // namespace
}  // namespace Gearmend::test
