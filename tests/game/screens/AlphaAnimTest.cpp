/*
 * Steps a fading panel frame by frame and checks its opacity, active state, touch blocking and
 * completion action together. The fixture leaves the panel hidden, and each test then requests
 * switches and runs the engine between checks. Frame counts follow from the 0.2 s fade at 60
 * frames a second: 12 frames, plus one more in which the fade finishes and its action runs. The
 * tests share one counter, so a count that is too high or too low reveals an action run twice or
 * lost.
 */
#include <gtest/gtest.h>

#include <functional>

#include "PanelKit.h"
#include "game/screens/AlphaAnim.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/ui/PanelGroup.h"

namespace Gearmend::test {
namespace {

class AlphaAnimTest : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = MakeCanvas();
    panel = MakeElement<AlphaAnim>(canvas->transform(), "panel", [](AlphaAnim& a) { a.duration = 0.2f; });
    panel->SetActiveImmediate(false);
  }
  // Frames until done() holds, at most limit; the number run.
  int FramesUntil(const std::function<bool()>& done, int limit = 120) {
    int n = 0;
    // The condition is tested before stepping, so one that already holds gives 0; one that never
    // holds gives the limit, which falls outside the ranges the tests accept.
    while (!done() && n < limit) {
      engine.Step();
      ++n;
    }
    return n;
  }
  float Alpha() { return panel->group()->alpha(); }
  bool Shown() { return panel->sceneObject().activeSelf(); }

  gm::Engine engine;
  gm::Canvas* canvas = nullptr;
  AlphaAnim* panel = nullptr;
  int done = 0;
  std::function<void()> count = [this] { ++done; };
};

TEST_F(AlphaAnimTest, AShowFadesInOnRealTimeAndFinishesOnTheNextFrame) {
  gm::Time::setTimeScale(0);  // paused game time does not hold the interface
  EXPECT_FALSE(panel->Active());
  EXPECT_FALSE(panel->group()->blocksTouches());
  panel->SetActive(true, false, count);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(panel->Active());
  EXPECT_TRUE(panel->group()->blocksTouches());
  EXPECT_TRUE(panel->AnimInProgress());
  engine.Run(6);  // 0.1 of 0.2 s
  EXPECT_NEAR(Alpha(), 0.5f, 0.02f);
  // Six of the 12 frames have run, so about six remain. Full opacity comes one frame before the
  // end of the animation, hence the action has not run yet.
  int frames = FramesUntil([&] { return Alpha() >= 1; });
  EXPECT_NEAR(frames, 6, 1);
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(panel->AnimInProgress());
  engine.Step();
  EXPECT_FALSE(panel->AnimInProgress());
  EXPECT_EQ(done, 1);
  engine.Run(5);
  EXPECT_EQ(done, 1);
  gm::Time::setTimeScale(1);
}

TEST_F(AlphaAnimTest, AHideLetsTouchesThroughAtOnceAndDeactivatesAtTheEnd) {
  panel->SetActiveImmediate(true);
  panel->SetActive(false, false, [&] {
    ++done;
    EXPECT_FALSE(Shown());  // the panel is already off when its action runs
  });
  EXPECT_FALSE(panel->group()->blocksTouches());
  EXPECT_FALSE(panel->Active());
  EXPECT_TRUE(Shown());
  // 12 frames of fading and one to finish.
  EXPECT_NEAR(FramesUntil([&] { return !Shown(); }), 13, 1);
  EXPECT_EQ(Alpha(), 0);
  EXPECT_EQ(done, 1);
}

TEST_F(AlphaAnimTest, AnInterruptedFadeTurnsBackInProportionalTime) {
  panel->SetActive(true, false, count);
  engine.Run(6);
  float reached = Alpha();
  ASSERT_NEAR(reached, 0.5f, 0.02f);
  panel->SetActive(false, false, count);
  engine.Step();
  EXPECT_LT(Alpha(), reached);  // from where it was, not from full
  // Six frames up leave six to go down; one was stepped above, so five remain plus the finishing
  // frame.
  EXPECT_NEAR(FramesUntil([&] { return !Shown(); }), 6, 1);
  EXPECT_EQ(done, 1);  // the interrupted show's action was replaced
}

TEST_F(AlphaAnimTest, ARequestThatChangesNothingKeepsItsActionForTheNextSwitch) {
  panel->SetActive(false, false, count);  // already hidden
  engine.Run(20);
  EXPECT_EQ(done, 0);
  EXPECT_FALSE(Shown());
  // The action given with the redundant hide runs here, on a show, because a kept action goes with
  // whichever switch comes next.
  panel->SetActiveImmediate(true);
  EXPECT_EQ(done, 1);

  panel->SetActive(true, false, count);  // already shown
  engine.Run(20);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Alpha(), 1);
  panel->SetActiveImmediate(false);
  EXPECT_EQ(done, 2);
}

TEST_F(AlphaAnimTest, AnImmediateSwitchStopsARunningFade) {
  panel->SetActiveImmediate(true);
  panel->SetActive(false, false, {});
  engine.Run(4);
  // The second argument makes the switch immediate, so opacity and action are checked without
  // stepping a frame.
  panel->SetActive(true, true, count);
  EXPECT_EQ(Alpha(), 1);
  EXPECT_EQ(done, 1);
  // Longer than a whole fade, so a hide still running would have shown itself.
  engine.Run(20);
  EXPECT_EQ(Alpha(), 1);
  EXPECT_TRUE(Shown());
  EXPECT_FALSE(panel->AnimInProgress());
}

TEST_F(AlphaAnimTest, AHideWhoseActionShowsThePanelAgainEndsShown) {
  panel->SetActiveImmediate(true);
  // The new show is requested from inside the finishing hide, which must not overwrite it. Two
  // fades take about 26 frames, so 40 cover both.
  panel->SetActive(false, false, [&] { panel->SetActive(true, false, count); });
  engine.Run(40);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Alpha(), 1);
  EXPECT_TRUE(panel->Active());
  EXPECT_EQ(done, 1);
}

TEST_F(AlphaAnimTest, UnderAnInactiveParentTheSwitchIsImmediate) {
  canvas->sceneObject().SetActive(false);
  panel->SetActive(true, false, count);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Alpha(), 1);
  EXPECT_EQ(done, 1);
  canvas->sceneObject().SetActive(true);

  // Switched off in the middle of a fade: the fade lands on its end, and the panel works on afterwards.
  panel->SetActive(false, false, count);
  engine.Run(3);
  canvas->sceneObject().SetActive(false);
  EXPECT_FALSE(panel->AnimInProgress());
  EXPECT_FALSE(Shown());
  EXPECT_EQ(Alpha(), 0);
  EXPECT_EQ(done, 1);  // kept for the next switch
  canvas->sceneObject().SetActive(true);
  panel->SetActive(true, false, count);
  engine.Run(20);
  EXPECT_EQ(Alpha(), 1);
  // Two and not three: the show's action replaced the one kept from the interrupted hide.
  EXPECT_EQ(done, 2);
}

}  // namespace
}  // namespace Gearmend::test
