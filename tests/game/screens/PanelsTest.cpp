/*
 * Drives single panels on a bare canvas, with the game's manager running beneath them but without
 * the full interface. The manager starts before a panel is created, because panels take their
 * state from it, some of it already at creation. A test then changes that state through the
 * manager, the finger report, a button or the car, and runs frames to watch the panel react. Time
 * is counted in frames, sixty to the second, and a shared counter shows how often a completion
 * callback ran.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PanelKit.h"
#include "game/core/Control.h"
#include "game/core/GameFixture.h"
#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "game/core/Services.h"
#include "game/screens/Inaccuracy.h"
#include "game/screens/PhaseControl.h"
#include "game/screens/PhasePrecision.h"
#include "game/screens/QualityControl.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanelGroup.h"

namespace Gearmend::test {
namespace {

class PanelsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    ASSERT_NE(StartManager(), nullptr);
    canvas = MakeCanvas();
  }
  // Frames until done() holds, at most limit; the number run.
  int FramesUntil(const std::function<bool()>& done, int limit = 120) {
    // The condition is tested before the first frame, so one that already holds gives 0. Reaching
    // the limit only ends the loop, so callers check the state or the number afterwards. Inside
    // this method done is the parameter, not the counter member.
    int n = 0;
    while (!done() && n < limit) {
      Frames(1);
      ++n;
    }
    return n;
  }
  gm::Canvas* canvas = nullptr;
  int done = 0;
  // Handed to panels as their completion callback. It captures the fixture, so it counts into done
  // for the length of the test.
  std::function<void()> count = [this] { ++done; };
};

// ---- the finished-phase panel ----

class PhaseControlTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    panel = MakeElement<PhaseControl>(canvas->transform(), "phaseControl");
    // MakeElement leaves the object active, so the panel is hidden first and the tests start from
    // a closed one.
    panel->SetActiveImmediate(false);
  }
  // Needs full alpha as well as an active object, so a panel still fading in does not count as
  // shown.
  bool Shown() { return panel->sceneObject().activeSelf() && panel->group()->alpha() == 1; }
  PhaseControl* panel = nullptr;
};

TEST_F(PhaseControlTest, UnderAHeldFingerTheButtonWaitsForTheLiftOrThePhaseEnd) {
  // Both ways out run on the same panel, so each pass first resets the counter, hides the panel
  // and puts the finger down again.
  for (bool lift : {true, false}) {
    SCOPED_TRACE(lift ? "finger lifted" : "phase completed");
    done = 0;
    panel->SetActiveImmediate(false);
    Control::Report(true);
    panel->SetActive(true, false, count);
    Frames(30);
    EXPECT_FALSE(panel->sceneObject().activeSelf()) << "shown under the working finger";
    EXPECT_TRUE(panel->ShowPending());
    Control::Report(true);  // still pressed: nothing
    Frames(2);
    EXPECT_FALSE(panel->sceneObject().activeSelf());
    if (lift)
      Control::Report(false);
    else
      Manager::PhaseComplete();
    // No frame runs in between, so the show has to start within the lift or the phase event
    // itself.
    EXPECT_TRUE(panel->AnimInProgress());
    FramesUntil([&] { return !panel->AnimInProgress(); });
    EXPECT_TRUE(Shown());
    EXPECT_EQ(done, 1);
    // Once shown, the other way out does nothing more.
    panel->SetActive(false, true, {});
    if (lift)
      Manager::PhaseComplete();
    else
      Control::Report(false);
    // Enough frames for a leftover reaction to the second event to become visible or to raise the
    // counter.
    Frames(20);
    EXPECT_FALSE(panel->sceneObject().activeSelf());
    EXPECT_EQ(done, 1);
  }
}

TEST_F(PhaseControlTest, OtherShowsAndHidesAreNotHeldBack) {
  // No finger on the screen: nothing to wait for.
  Control::Report(false);
  panel->SetActive(true, false, count);
  EXPECT_TRUE(panel->AnimInProgress());
  // An immediate show under the finger.
  panel->SetActiveImmediate(false);
  Control::Report(true);
  panel->SetActive(true, true, count);
  EXPECT_TRUE(Shown());
  // The wheel phase shows at once under the finger.
  panel->SetActiveImmediate(false);
  // The drill is unlocked before the phase is set, and the assertion below makes sure the manager
  // really stands in phase 2.
  Manager::DrillUnlocked().SetValue(true);
  Manager::SetPhase(2);
  ASSERT_EQ(Manager::Phase(), 2);
  EXPECT_FALSE(PhaseControl::CheckPhase());
  panel->SetActive(true, false, count);
  EXPECT_TRUE(panel->AnimInProgress());
  // The test runs no frames of its own, so both completions counted here come out of the calls
  // above without waiting for a fade.
  EXPECT_EQ(done, 2);
}

TEST_F(PhaseControlTest, AHideCancelsAWaitingShow) {
  Control::Report(true);
  panel->SetActive(true, false, count);
  ASSERT_TRUE(panel->ShowPending());
  panel->SetActive(false, false, {});
  EXPECT_FALSE(panel->ShowPending());
  // Both events that could release a waiting show are tried after the hide. The counter must stay
  // at 0: a cancelled show drops its callback and does not run it.
  Control::Report(false);
  Manager::PhaseComplete();
  Frames(30);
  EXPECT_FALSE(panel->sceneObject().activeSelf());
  EXPECT_EQ(done, 0);
}

// ---- quality control ----

TEST_F(PanelsTest, TheQualityCheckFillsInHalfASecondAfterThePanelAppears) {
  gm::Image* bar = nullptr;
  auto* panel = MakeElement<QualityControl>(canvas->transform(), "qualityControl", [&](QualityControl& q) {
    bar = q.sceneObject().AddComponent<gm::Image>();
    bar->SetType(gm::Image::Type::Filled);
    q.progressBar = bar;
  });
  panel->SetActiveImmediate(false);
  // Filled beforehand, so the zero expected after Show proves that Show resets the bar.
  bar->SetFillAmount(1);
  panel->Show(count);
  EXPECT_EQ(bar->fillAmount(), 0);
  // The 0.15 s appearance (nine frames and the frame that ends it) comes first.
  int appear = FramesUntil([&] { return panel->Checking(); });
  EXPECT_NEAR(appear, 10, 1);
  EXPECT_EQ(bar->fillAmount(), 0);
  // The check lasts 30 frames, so 15 of them fill half the bar. After 14 more, 29 in all, it must
  // still be unfinished, and the next frame completes it.
  Frames(15);
  EXPECT_NEAR(bar->fillAmount(), 0.5f, 0.01f);
  EXPECT_EQ(done, 0);
  Frames(14);
  EXPECT_EQ(done, 0);
  Frames(1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(bar->fillAmount(), 1);
  // Another half second, to show that the completion does not repeat.
  Frames(30);
  EXPECT_EQ(done, 1);
}

// ---- missed spots ----

class InaccuracyTest : public PanelsTest {
 protected:
  void SetUp() override {
    PanelsTest::SetUp();
    panel = MakeElement<Inaccuracy>(canvas->transform(), "inaccuracy", [&](Inaccuracy& p) {
      p.label = MakeElement<gm::Label>(p.transform(), "label");
      p.fixButton = MakeElement<gm::Button>(p.transform(), "fix");
      p.continueButton = MakeElement<gm::Button>(p.transform(), "continue");
      p.done = [this] {
        ++done;
        // The flag is recorded at the moment of the call, because the panel clears it afterwards
        // and a later look would miss its value.
        qualityControlAtDone = Manager::QualityControl;
      };
    });
    panel->SetActiveImmediate(false);
    car = Manager::RepairableObject();
    ASSERT_NE(car, nullptr);
    // Two spots give the plural label; the label test cuts the list to one for the singular.
    car->inaccuracies = {{1, 1, 2}, {-1, 0.5f, -2}};
    Manager::SetPhase(1);
    Manager::QualityControl = true;
  }
  // Looks at the object, which may stay active until the fade ends, whereas Active() already turns
  // false when the hide begins.
  bool Shown() { return panel->sceneObject().activeSelf(); }
  Inaccuracy* panel = nullptr;
  RepairableObject* car = nullptr;
  bool qualityControlAtDone = false;
};

TEST_F(InaccuracyTest, TheLabelCountsTheSpots) {
  panel->Show();
  EXPECT_EQ(panel->label->text(), "YOU MISSED FEW SPOTS");
  EXPECT_TRUE(Shown());
  car->inaccuracies.resize(1);
  panel->Show();
  EXPECT_EQ(panel->label->text(), "YOU MISSED A SPOT");
}

TEST_F(InaccuracyTest, FixStartsTheFixingPassOnlyAfterAWatchedVideo) {
  std::vector<std::string> asked;
  VideoResult answer = VideoResult::Fail;
  // The source answers within the request and reads answer by reference, so changing that variable
  // decides the next video and the result can be checked right after the click.
  Services::SetVideoSource([&](Video::Placement p, Services::VideoCallback callback) {
    asked.push_back(Video::placements[static_cast<size_t>(p)]);
    callback(answer);
  });
  int fixBegins = 0;
  Manager::OnFixBegin.Subscribe([&] { ++fixBegins; });
  panel->Show();
  Frames(20);
  panel->fixButton->Click();
  EXPECT_EQ(asked, std::vector<std::string>{"CONTINUE"});
  Frames(20);
  EXPECT_TRUE(Shown());  // a failed video changes nothing
  EXPECT_FALSE(Manager::Fixing);
  EXPECT_TRUE(Manager::QualityControl);
  EXPECT_EQ(fixBegins, 0);

  answer = VideoResult::Success;
  panel->fixButton->Click();
  EXPECT_FALSE(panel->Active());
  EXPECT_TRUE(Manager::Fixing);
  EXPECT_FALSE(Manager::QualityControl);
  // The fixing pass goes back from phase 1 to phase 0, and the finished-phase action must not run
  // on this way out, so done stays 0.
  EXPECT_EQ(Manager::Phase(), 0);
  EXPECT_EQ(fixBegins, 1);
  EXPECT_EQ(done, 0);
  Frames(20);
  EXPECT_FALSE(Shown());
}

TEST_F(InaccuracyTest, WithoutAVideoSourceTheFixFails) {
  panel->Show();
  panel->Fix();
  EXPECT_TRUE(panel->Active());
  EXPECT_FALSE(Manager::Fixing);
}

TEST_F(InaccuracyTest, ContinueRunsTheFinishedPhaseActionThenDeclines) {
  panel->Show();
  Frames(20);
  panel->continueButton->Click();
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(qualityControlAtDone);  // still marked, so the action moves on instead of checking again
  EXPECT_FALSE(Manager::QualityControl);
  EXPECT_FALSE(Manager::Fixing);
  // The action in this fixture only records, so an unchanged phase shows that the panel does not
  // move it by itself.
  EXPECT_EQ(Manager::Phase(), 1);
  Frames(20);
  EXPECT_FALSE(Shown());
}

// ---- the phase's progress bar ----

TEST_F(PanelsTest, PointersFollowTheStageAndTheBarThePhasePrecision) {
  // Set before the panel exists, so the first check below sees the pointer chosen at creation and
  // not by a stage change.
  Manager::SetStage(3);
  std::vector<gm::SceneObject*> pointers;
  gm::Image* bar = nullptr;
  auto* precision = MakeElement<PhasePrecision>(canvas->transform(), "precision", [&](PhasePrecision& p) {
    for (int i = 0; i < 5; ++i) {
      pointers.push_back(
          &gm::RectTransform::Create("pointer" + std::to_string(i), &p.transform()).sceneObject());
      p.stagePointers.push_back(pointers.back());
    }
    bar = MakeElement<gm::Image>(p.transform(), "bar");
    bar->SetType(gm::Image::Type::Filled);
    bar->SetFillAmount(0);
    p.phaseBar = bar;
  });
  // Gives the index of the active pointer, or -1 unless exactly one is active, so a pointer left
  // on from the previous stage fails the check too.
  auto shownPointer = [&] {
    int shown = -1, count = 0;
    for (int i = 0; i < 5; ++i)
      if (pointers[i]->activeSelf()) {
        shown = i;
        ++count;
      }
    return count == 1 ? shown : -1;
  };
  EXPECT_EQ(shownPointer(), 2);  // applied at creation
  // Pointers do not stand in stage order: stage 2 lights pointer 4, stage 3 pointer 2 and stage 4
  // pointer 3.
  const int expected[5] = {0, 1, 4, 2, 3};
  for (int stage = 0; stage < 5; ++stage) {
    Manager::SetStage(stage);
    EXPECT_EQ(shownPointer(), expected[stage]) << "stage " << stage;
  }

  RepairableObject* car = Manager::RepairableObject();
  Manager::SetPhase(0);
  car->PhasePrecision = 0.6f;
  Frames(1);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.6f);  // exactly, in the surface phases
  car->PhasePrecision = 0.2f;
  Frames(1);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.2f);

  Manager::DrillUnlocked().SetValue(true);
  Manager::SetPhase(2);
  car->PhasePrecision = 0.75f;
  Frames(1);
  // The bar stood at 0.2, so one frame of easing must leave it strictly between 0.2 and the new
  // 0.75; a second later it has to be within 0.01 of the target.
  float rising = bar->fillAmount();
  EXPECT_GT(rising, 0.2f);  // a rise is eased
  EXPECT_LT(rising, 0.75f);
  Frames(60);
  EXPECT_NEAR(bar->fillAmount(), 0.75f, 0.01f);
  car->PhasePrecision = 0.25f;
  Frames(1);
  EXPECT_FLOAT_EQ(bar->fillAmount(), 0.25f);  // a drop shows at once
  precision->sceneObject().SetActive(false);
}

}  // namespace
}  // namespace Gearmend::test
