/*
 * Steps a game engine by hand and checks when a frame host runs what it is given: frame events,
 * work queued for the main thread, delayed calls, routines and application events. The fixture
 * builds the engine, initializes one host and steps a frame, so tests begin with a live host.
 * Components and some event handlers write into one shared journal, whose order of entries is the
 * order of execution. Delays are asserted as numbers of steps, at 60 steps to a second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "kit/halvix/core/FrameHostService.h"
#include "kit/halvix/core/ThreadUtility.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/scene/Scene.h"
#include "support/ConsoleCapture.h"

namespace Halvix::Utility {
namespace {

// Set to the fixture's log in SetUp and back to null in TearDown. Recorders and capture-free
// handlers write through it without a null check, so frames with them may be stepped only between
// the two.
std::vector<std::string>* journal = nullptr;

class Recorder : public gm::Component {
 public:
  std::string tag;
  int fired = 0;
  int others = 0;
  void Fire() { ++fired; }
  void Other() { ++others; }

 protected:
  void OnUpdate() override { journal->push_back(tag + ".update"); }
  void OnLateUpdate() override { journal->push_back(tag + ".late"); }
};

class FrameHostServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    journal = &log_;
    host_.Initialize();
    ASSERT_TRUE(host_.IsInitialized());
    engine_.Step();
  }
  void TearDown() override { journal = nullptr; }

  Recorder* AddRecorder(const std::string& tag) {
    auto* r = gm::SceneObject::Create(tag)->AddComponent<Recorder>();
    r->tag = tag;
    return r;
  }
  // Frames stepped until pred holds (at most limit), or -1.
  template <class P>
  int StepsUntil(P pred, int limit = 600) {
    // The condition is tested after a step, not before the first, so one that already holds still
    // costs a step and gives 1.
    for (int i = 1; i <= limit; ++i) {
      engine_.Step();
      if (pred()) return i;
    }
    return -1;
  }

  gm::Engine engine_;
  FrameHostService host_;
  std::vector<std::string> log_;
  ConsoleCapture console_;
};

TEST_F(FrameHostServiceTest, QueuedWorkRunsAfterEveryUpdateAndTheFrameEvent) {
  AddRecorder("early");
  // The host object already exists; this one is created after it and still updates before the pump.
  AddRecorder("late");
  host_.FrameEvent().Subscribe([] { journal->push_back("frame"); });
  host_.LateFrameEvent().Subscribe([] { journal->push_back("lateFrame"); });
  engine_.Step();
  log_.clear();
  std::thread([] { ThreadUtility::ExecuteOnMainThread([] { journal->push_back("queued"); }); }).join();
  EXPECT_TRUE(log_.empty());  // not before the frame
  engine_.Step();
  // An absent entry gives the size of the log, which is past every real index, so a comparison
  // fails when its left-hand entry is missing.
  auto at = [&](const std::string& s) { return std::find(log_.begin(), log_.end(), s) - log_.begin(); };
  ASSERT_EQ(std::count(log_.begin(), log_.end(), "queued"), 1);
  EXPECT_LT(at("early.update"), at("frame"));
  EXPECT_LT(at("late.update"), at("frame"));
  EXPECT_LT(at("frame"), at("queued"));
  EXPECT_LT(at("queued"), at("lateFrame"));
  EXPECT_LT(at("queued"), at("early.late"));
}

TEST_F(FrameHostServiceTest, WorkerOutcomeReachesSubscribersOnTheMainThread) {
  gm::Event<int> finished;
  std::vector<std::pair<int, bool>> got;
  finished.Subscribe([&](int v) { got.emplace_back(v, ThreadUtility::IsMainThread()); });
  // The worker's completion callback does not raise the event itself but queues the raise. That is
  // why nothing has arrived after Join, and the step then delivers 7 with the main-thread flag
  // true. The captured references stay valid because both happen inside the test.
  ThreadUtility::RunMethodInThread(
      "Work", [] {}, [&] { ThreadUtility::ExecuteOnMainThread([&] { finished.Raise(7); }); })
      .Join();
  EXPECT_TRUE(got.empty());
  engine_.Step();
  EXPECT_EQ(got, (std::vector<std::pair<int, bool>>{{7, true}}));
}

TEST_F(FrameHostServiceTest, ConstructionRunsWorkQueuedBefore) {
  bool ran = false;
  std::thread([&] { ThreadUtility::ExecuteOnMainThread([&] { ran = true; }); }).join();
  // No frame is stepped here, so the constructor itself must have run the queued work.
  FrameHostService another;
  EXPECT_TRUE(ran);
}

TEST_F(FrameHostServiceTest, DelayFiresOnTheFrameTheAccumulatedTimeReachesIt) {
  struct Case {
    float seconds;
    int frames;  // steps after the call (60 frames per second)
  };
  // A step adds 1/60 s, so 0.5 s takes 30 steps. 0.001 s is shorter than a step and fires on the
  // first; zero, negative and NaN delays do the same.
  const Case cases[] = {{1.0f, 60}, {0.5f, 30}, {0.001f, 1},
                        {0.0f, 1},  {-3.0f, 1}, {std::numeric_limits<float>::quiet_NaN(), 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    int fired = 0;
    host_.InvokeAfter([&] { ++fired; }, c.seconds);
    EXPECT_EQ(fired, 0);  // never in the frame of the call
    EXPECT_EQ(StepsUntil([&] { return fired > 0; }), c.frames);
    engine_.Run(5);
    EXPECT_EQ(fired, 1);
  }
}

TEST_F(FrameHostServiceTest, GameTimeStopsWithTheTimeScaleRealTimeDoesNot) {
  int game = 0, real = 0;
  gm::Time::setTimeScale(0);
  host_.InvokeAfter([&] { ++game; }, 2);
  host_.InvokeAfterRealtime([&] { ++real; }, 2);
  EXPECT_EQ(StepsUntil([&] { return real > 0; }), 120);
  engine_.Run(300);
  EXPECT_EQ(game, 0);
  gm::Time::setTimeScale(1);
  // The full 2 s x 60 = 120 steps are still needed, so none of the 420 steps taken at time scale 0
  // counted.
  EXPECT_EQ(StepsUntil([&] { return game > 0; }), 120);
}

TEST_F(FrameHostServiceTest, CancelStopsTheCallAndASecondCancelWarns) {
  auto* r = AddRecorder("r");
  host_.InvokeAfter(r, &Recorder::Other, 0.5f);  // another method of the same target is not cancelled
  host_.InvokeAfter(r, &Recorder::Fire, 0.5f);
  host_.CancelInvokeAfter(r, &Recorder::Fire);
  EXPECT_EQ(console_.Count(gm::LogLevel::Warning), 0u);
  host_.CancelInvokeAfter(r, &Recorder::Fire);
  ASSERT_EQ(console_.Count(gm::LogLevel::Warning), 1u);
  EXPECT_EQ(console_.Lines().back().text, "Could not find delegate. Impossible to cancel invokation.");
  engine_.Run(120);
  EXPECT_EQ(r->fired, 0);
  EXPECT_EQ(r->others, 1);
  EXPECT_EQ(host_.PendingDelays(CallbackKey::Of(r, &Recorder::Fire)), 0u);
}

TEST_F(FrameHostServiceTest, TwoWaitsOnOneCallbackBothRunAndEachStaysCancellable) {
  auto* r = AddRecorder("r");
  // Both run.
  host_.InvokeAfter(r, &Recorder::Fire, 0.5f);
  host_.InvokeAfter(r, &Recorder::Fire, 1.0f);
  // 70 steps cover both waits, due after 30 and 60.
  engine_.Run(70);
  EXPECT_EQ(r->fired, 2);

  // Cancel takes back the later wait first.
  host_.InvokeAfter(r, &Recorder::Fire, 0.5f);
  host_.InvokeAfter(r, &Recorder::Fire, 1.0f);
  host_.CancelInvokeAfter(r, &Recorder::Fire);
  engine_.Run(70);
  EXPECT_EQ(r->fired, 3);
  EXPECT_EQ(StepsUntil([&] { return r->fired > 3; }, 120), -1);

  // The earlier one firing leaves the later one cancellable.
  host_.InvokeAfter(r, &Recorder::Fire, 0.5f);
  host_.InvokeAfter(r, &Recorder::Fire, 2.0f);
  // 40 steps pass the first wait (30) but not the second (120), so one stays pending.
  engine_.Run(40);
  EXPECT_EQ(r->fired, 4);
  EXPECT_EQ(host_.PendingDelays(CallbackKey::Of(r, &Recorder::Fire)), 1u);
  host_.CancelInvokeAfter(r, &Recorder::Fire);
  engine_.Run(200);
  EXPECT_EQ(r->fired, 4);
  EXPECT_EQ(console_.Count(gm::LogLevel::Warning), 0u);
}

// Kept outside the component so that the count does not depend on a destroyed target; being
// global, it is reset by the test.
int firedTotal = 0;
class Target : public gm::Component {
 public:
  void Fire() { ++firedTotal; }
};

TEST_F(FrameHostServiceTest, DestroyedTargetIsNotCalled) {
  firedTotal = 0;
  auto* gone = gm::SceneObject::Create("gone")->AddComponent<Target>();
  auto* kept = gm::SceneObject::Create("kept")->AddComponent<Target>();
  host_.InvokeAfter(gone, &Target::Fire, 0.1f);
  host_.InvokeAfter(kept, &Target::Fire, 0.1f);
  // Destroyed while its wait of about 6 steps is pending; the one call counted after 30 steps is
  // that of the kept target.
  gm::SceneObject::Destroy(&gone->sceneObject());
  engine_.Run(30);
  EXPECT_EQ(firedTotal, 1);
}

// Counts before it suspends, so 3 frames give 3 increments and it ends on the resume after the
// third. The counter is held by pointer and must outlive the routine.
gm::Routine Count(int* counter, int frames) {
  for (int i = 0; i < frames; ++i) {
    ++*counter;
    co_await gm::NextFrame{};
  }
}

TEST_F(FrameHostServiceTest, RoutineCallbackRunsOnceWhenFinishedNotWhenStopped) {
  int steps = 0, calls = 0;
  gm::RoutineHandle seen;
  gm::RoutineHandle h = host_.StartRoutine(Count(&steps, 3), [&](const gm::RoutineHandle& r) {
    ++calls;
    seen = r;
  });
  ASSERT_TRUE(h.IsRunning());
  engine_.Run(10);
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen.State(), h.State());

  int other = 0;
  gm::RoutineHandle stopped =
      host_.StartRoutine(Count(&other, 100), [&](const gm::RoutineHandle&) { ++calls; });
  engine_.Run(2);
  host_.StopRoutine(stopped);
  engine_.Run(10);
  EXPECT_FALSE(stopped.IsRunning());
  // Left running, it would have counted to about 12 by now. Calls still being 1 below shows that
  // stopping does not run the callback.
  EXPECT_LT(other, 10);
  EXPECT_EQ(calls, 1);
}

TEST_F(FrameHostServiceTest, ApplicationEventsAreForwarded) {
  std::vector<std::string> got;
  host_.ApplicationPauseEvent().Subscribe([&](bool p) { got.push_back(p ? "paused" : "resumed"); });
  host_.ApplicationFocusEvent().Subscribe([&](bool f) { got.push_back(f ? "focus" : "blur"); });
  host_.ApplicationQuitEvent().Subscribe([&] { got.push_back("quit"); });
  engine_.SetPaused(true);
  engine_.SetPaused(false);
  engine_.SetFocused(false);
  engine_.Quit();
  EXPECT_EQ(got, (std::vector<std::string>{"paused", "resumed", "blur", "quit"}));
}

TEST_F(FrameHostServiceTest, HostSurvivesSceneLoadsAndGoesAwayOnDeinitialize) {
  HostComponent* behaviour = host_.Behaviour();
  ASSERT_NE(behaviour, nullptr);
  EXPECT_EQ(behaviour->sceneObject().Name(), "FrameHostService");
  EXPECT_EQ(behaviour->sceneObject().sceneHandle(), gm::Scene::kKeptHandle);

  int disabled = 0, fired = 0, frames = 0;
  host_.DisableEvent().Subscribe([&] { ++disabled; });
  host_.FrameEvent().Subscribe([&] { ++frames; });
  host_.InvokeAfter([&] { ++fired; }, 0.1f);
  // Raises the disable event before it returns and drops the pending wait, which would have been
  // due within the 30 steps below.
  host_.Deinitialize();
  EXPECT_EQ(disabled, 1);
  engine_.Run(30);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(host_.Behaviour(), nullptr);
  // fired doubles as the routine's counter, so its staying 0 also shows that the body did not run.
  EXPECT_FALSE(host_.StartRoutine(Count(&fired, 1)));
  host_.InvokeAfter([&] { ++fired; }, 0.0f);
  engine_.Run(3);
  EXPECT_EQ(fired, 0);
  // Queued work waits for a host.
  bool ran = false;
  std::thread([&] { ThreadUtility::ExecuteOnMainThread([&] { ran = true; }); }).join();
  engine_.Run(3);
  EXPECT_FALSE(ran);
  host_.Initialize();
  engine_.Step();
  EXPECT_TRUE(ran);
}

// A service that goes away takes its host object with it, whether it was stopped first or not.
TEST_F(FrameHostServiceTest, DestroyedServiceLeavesNoHost) {
  // The lookup below goes by name, so the fixture's own host has to be gone or it would be found
  // in place of the other one.
  host_.Deinitialize();
  engine_.Step();
  ASSERT_EQ(gm::SceneObject::Find(FrameHostService::ObjectName), nullptr);
  {
    FrameHostService other;
    other.Initialize();
    engine_.Step();
    EXPECT_NE(gm::SceneObject::Find(FrameHostService::ObjectName), nullptr);
  }
  engine_.Step();
  EXPECT_EQ(gm::SceneObject::Find(FrameHostService::ObjectName), nullptr);
}

}  // namespace
}  // namespace Halvix::Utility
