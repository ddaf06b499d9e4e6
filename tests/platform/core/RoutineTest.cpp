/*
 * Checks when coroutines continue relative to the engine's frame and when their frames are
 * released. Routines belong to a component and wait for frames, time, conditions, other routines
 * or tasks, while tasks carry a result or an exception and continue on the main thread. The tests
 * step the engine by hand and compare logs or counters, and use weak pointers to see whether a
 * suspended coroutine still holds its resources.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Task.h"
#include "platform/core/Time.h"

namespace gm {
namespace {

std::vector<std::string> order;

class Runner : public Component {
 public:
  void OnUpdate() override { order.push_back("update" + std::to_string(Time::frameCount())); }
  void OnLateUpdate() override { order.push_back("late" + std::to_string(Time::frameCount())); }
  Routine Frames() {
    order.push_back("begin");
    co_await NextFrame{};
    order.push_back("next" + std::to_string(Time::frameCount()));
    co_await EndOfFrame{};
    order.push_back("eof" + std::to_string(Time::frameCount()));
    co_await WaitSeconds{0.05};  // three frames at 60 fps
    order.push_back("seconds" + std::to_string(Time::frameCount()));
  }
};

TEST(RoutineTest, ResumesAtTheRightStepsOfTheFrame) {
  Engine engine;
  order.clear();
  auto* r = SceneObject::Create("r")->AddComponent<Runner>();
  engine.Step();  // frame 1
  // Runs the body at once up to its first wait. Frame 1 is already over, so the routine continues
  // in frame 2.
  r->StartRoutine(r->Frames());
  EXPECT_EQ(order.back(), "begin");
  order.clear();
  engine.Run(5);
  // NextFrame continues between update and late update, EndOfFrame after the late update. The 0.05
  // s wait begins at the end of frame 2 and so ends in frame 2 + 3 = 5.
  std::vector<std::string> expected = {"update2", "next2",   "late2", "eof2",    "update3",
                                       "late3",   "update4", "late4", "update5", "seconds5",
                                       "late5",   "update6", "late6"};
  EXPECT_EQ(order, expected);
}

TEST(RoutineTest, StopsWithItsComponentAndOnDeactivation) {
  Engine engine;
  int ticks = 0;
  struct Ticker : Component {
    Routine Loop(int* t) {
      for (;;) {
        ++*t;
        co_await NextFrame{};
      }
    }
  };
  auto* a = SceneObject::Create("a")->AddComponent<Ticker>();
  a->StartRoutine(a->Loop(&ticks));
  engine.Run(3);
  // One tick when it was started and one in each of the three frames.
  EXPECT_EQ(ticks, 4);
  a->sceneObject().SetActive(false);
  engine.Run(3);
  EXPECT_EQ(ticks, 4);
  // Activating the object again does not bring the old routine back. If it did, the final count
  // would be higher than 6.
  a->sceneObject().SetActive(true);
  auto h = a->StartRoutine(a->Loop(&ticks));
  EXPECT_TRUE(h.IsRunning());
  SceneObject::Destroy(&a->sceneObject());
  engine.Run(3);
  EXPECT_EQ(ticks, 6);  // started (5), resumed once in the destroying frame (6), then gone
  EXPECT_EQ(engine.Routines().Count(), 0u);
}

TEST(RoutineTest, WaitUntilNestedRoutineAndTask) {
  Engine engine;
  TaskCompletionSource<int> source;
  std::vector<std::string> log;
  struct Host : Component {};
  auto* h = SceneObject::Create("h")->AddComponent<Host>();
  bool flag = false;
  // A coroutine lambda reads its captures through the closure object, so child and parent are
  // named locals that outlive the waits.
  auto child = [&]() -> Routine {
    co_await WaitUntil{[&] { return flag; }};
    log.push_back("child");
  };
  auto parent = [&]() -> Routine {
    co_await child();
    log.push_back("parent");
    int v = co_await source.GetTask();
    log.push_back("task" + std::to_string(v));
  };
  h->StartRoutine(parent());
  engine.Run(3);
  EXPECT_TRUE(log.empty());
  // The child's condition is now met. The parent continues after the child has finished and then
  // waits for the task.
  flag = true;
  engine.Run(3);
  EXPECT_EQ(log, (std::vector<std::string>{"child", "parent"}));
  source.SetResult(7);
  engine.Run(2);
  EXPECT_EQ(log.back(), "task7");
}

// Takes the task by value, so the coroutine frame has its own handle while it waits.
Task<int> AddLater(Task<int> a, int b) {
  int v = co_await a;
  co_return v + b;
}

TEST(TaskTest, CoroutineTasksChainAndReportErrors) {
  Engine engine;
  TaskCompletionSource<int> source;
  Task<int> sum = AddLater(source.GetTask(), 2);
  EXPECT_FALSE(sum.IsCompleted());
  // Completing from a worker posts the continuation to the main thread.
  std::thread([&] { source.SetResult(40); }).join();
  // The worker has been joined, so the result is set, but the sum still needs a step on the main
  // thread.
  EXPECT_FALSE(sum.IsCompleted());
  engine.Step();
  ASSERT_TRUE(sum.IsCompleted());
  EXPECT_EQ(sum.Result(), 42);

  TaskCompletionSource<void> failing;
  failing.SetException(std::make_exception_ptr(std::runtime_error("boom")));
  EXPECT_TRUE(failing.GetTask().IsFaulted());
  // Reading the result of a failed task throws the stored exception again.
  EXPECT_THROW(failing.GetTask().Result(), std::runtime_error);
  EXPECT_FALSE(failing.SetResult());  // one outcome only
}

// Holds a flag that tells when the coroutine's frame is gone.
Task<void> WaitHolding(Task<void> never, std::shared_ptr<int> held, int* resumed) {
  // With the pointer owned by the coroutine frame alone, the test's weak pointer expires exactly
  // when that frame is released.
  auto keep = std::move(held);
  co_await never;
  ++*resumed;
}

TEST(TaskTest, FramesStillWaitingAtShutdownAreReleasedAndNeverResumed) {
  // Declared outside the engine's scope, so that it can still be completed after shutdown.
  TaskCompletionSource<void> never;
  std::weak_ptr<int> watch;
  int resumed = 0;
  {
    Engine engine;
    auto held = std::make_shared<int>(1);
    watch = held;
    Task<void> waiting = WaitHolding(never.GetTask(), std::move(held), &resumed);
    engine.Step();
    EXPECT_FALSE(watch.expired());  // still waiting while the engine runs
    {
      Engine nested;  // a nested engine leaves the outer one's waits alone
    }
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(SuspendedTasks::Count(), 0u);
  EXPECT_TRUE(never.SetResult());  // a late outcome resumes nothing
  EXPECT_EQ(resumed, 0);
}

}  // namespace
}  // namespace gm

namespace gm {
namespace {

// A waiting condition that owns resources must be released exactly once, however the routine ends.
static_assert(!std::is_constructible_v<WaitUntil, decltype([p = std::make_shared<int>()] { return *p > 0; })>,
              "a temporary condition owning captures is refused (compiler bug)");
// A lambda without captures owns nothing, so a temporary one is accepted.
static_assert(std::is_constructible_v<WaitUntil, decltype([] { return true; })>);
TEST(RoutineTest, ConditionsOwningResourcesAreReleasedOnce) {
  Engine engine;
  struct Host : Component {};
  auto* h = SceneObject::Create("h")->AddComponent<Host>();
  auto flag = std::make_shared<bool>(false);
  auto owned = std::make_shared<int>(3);
  std::weak_ptr<int> watch = owned;
  // The pointers are passed as parameters, which are stored in the coroutine frame. This lambda
  // has no captures that could be outlived.
  auto body = [](std::shared_ptr<bool> f, std::shared_ptr<int> o) -> Routine {
    // Named because a temporary that owns captures is refused. The same holds for the second
    // condition.
    auto ready = [f, o] { return *f && *o == 3; };
    co_await WaitUntil{ready};
    auto waiting = [f, o] { return !*f; };
    co_await WaitWhile{waiting};
  };
  h->StartRoutine(body(flag, std::move(owned)));
  engine.Run(2);
  EXPECT_FALSE(watch.expired());
  *flag = true;
  // With the flag true the first wait ends and the second has nothing to wait for, so the routine
  // runs to its end.
  engine.Run(3);
  EXPECT_EQ(engine.Routines().Count(), 0u);
  // Expires only if the parameters, both lambdas and any copies held by the waits are gone.
  EXPECT_TRUE(watch.expired());
  // And when the routine is stopped while waiting.
  auto again = std::make_shared<int>(3);
  watch = again;
  *flag = false;
  // The flag is false again, so this routine is still in its first wait when it is stopped.
  auto handle = h->StartRoutine(body(flag, std::move(again)));
  engine.Run(2);
  h->StopRoutine(handle);
  engine.Run(1);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace gm
