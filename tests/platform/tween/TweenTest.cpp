/*
 * Runs tweens on an engine stepped by hand and checks positions, callbacks and the number of
 * active tweens at exact frames. Creating a tween registers it with the TweenSystem, each engine
 * frame advances it, and it leaves the active count when it completes, is killed or loses its
 * target. Tweens inside a sequence are advanced by the sequence and not counted on their own.
 * Expected values follow from frames played over frames in total, so they hold only at the fixed
 * frame rate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenSystem.h"
#include "platform/tween/Tweens.h"

namespace gm {
namespace {

// 60 fps headless: 0.25 s is 15 frames.
constexpr int kQuarter = 15;

TEST(TweenTest, EasesMapTheEndsToZeroAndOne) {
  for (EaseType e : {EaseType::Linear, EaseType::InQuad, EaseType::OutQuad, EaseType::InOutQuad,
                     EaseType::InCubic, EaseType::OutCubic, EaseType::InOutCubic, EaseType::InBack,
                     EaseType::OutBack, EaseType::OutElastic}) {
    SCOPED_TRACE(static_cast<int>(e));
    EXPECT_FLOAT_EQ(Ease::Evaluate(e, 0), 0);
    EXPECT_FLOAT_EQ(Ease::Evaluate(e, 1), 1);
  }
  EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::Linear, 0.3f), 0.3f);
  // A quadratic ease out is 1 - (1 - t) squared, so t = 0.5 gives 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(Ease::Evaluate(EaseType::OutQuad, 0.5f), 0.75f);
  EXPECT_LT(Ease::Evaluate(EaseType::InBack, 0.2f), 0);   // pulls back first
  EXPECT_GT(Ease::Evaluate(EaseType::OutBack, 0.8f), 1);  // overshoots
}

TEST(TweenTest, AMovePlaysFromTheNextFrameOnEngineTimeAndEndsOnItsTarget) {
  Engine engine;
  SceneObject* o = SceneObject::Create("o");
  bool done = false;
  auto t = Tweens::Move(o->transform(), {4, 0, 0}, 0.5f);
  t->SetEase(EaseType::Linear).OnComplete([&] { done = true; });
  EXPECT_EQ(o->transform().localPosition().x, 0);  // nothing before it plays
  // 15 of the 30 frames with a linear ease put x halfway, at 2 of 4.
  engine.Run(kQuarter);
  EXPECT_NEAR(o->transform().localPosition().x, 2, 1e-3);
  EXPECT_FALSE(done);
  engine.Run(kQuarter);
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 4);
  EXPECT_TRUE(done);
  EXPECT_TRUE(t->IsComplete());
  EXPECT_EQ(TweenSystem::Get().ActiveCount(), 0);
}

TEST(TweenTest, ScaledTimeStopsWithTheTimeScaleAndUnscaledTimeGoesOn) {
  Engine engine;
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  Tweens::Scale(a->transform(), 2.0f, 0.25f);
  Tweens::Scale(b->transform(), 2.0f, 0.25f)->SetUnscaledTime(true);
  // The scale is set after both tweens were made, so it must be read as they play and not when
  // they are created.
  Time::setTimeScale(0);
  engine.Run(kQuarter + 1);
  EXPECT_FLOAT_EQ(a->transform().localScale().x, 1);
  EXPECT_FLOAT_EQ(b->transform().localScale().x, 2);
}

// Append puts a tween at the end of the sequence, while Join starts it together with the one
// appended before. The total is therefore three quarters of a second: the first move with its
// joined scale, the second move and the interval.
TEST(TweenTest, ASequenceChainsAppendsJoinsRunsWithItsCallbacksInOrder) {
  Engine engine;
  SceneObject* o = SceneObject::Create("o");
  SceneObject* other = SceneObject::Create("other");
  std::vector<std::string> log;
  auto s = Tweens::Sequence();
  s->Append(Tweens::Move(o->transform(), {1, 0, 0}, 0.25f))
      .Join(Tweens::Scale(other->transform(), 3.0f, 0.25f))
      .AppendCallback([&] { log.push_back("half " + std::to_string(Time::frameCount())); })
      // Starts from where the first move left the value.
      .Append(Tweens::Move(o->transform(), {1, 2, 0}, 0.25f))
      .AppendInterval(0.25f)
      .AppendCallback([&] { log.push_back("end " + std::to_string(Time::frameCount())); });
  s->OnComplete([&] { log.push_back("complete"); });
  EXPECT_FLOAT_EQ(s->Duration(), 0.75f);
  // Nested tweens are played by the sequence only.
  EXPECT_EQ(TweenSystem::Get().ActiveCount(), 1);
  engine.Run(kQuarter);
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 1);
  EXPECT_FLOAT_EQ(other->transform().localScale().x, 3);
  ASSERT_EQ(log.size(), 1u);
  // The callback must run in the very frame the first move ends, not one later.
  EXPECT_EQ(log[0], "half " + std::to_string(Time::frameCount()));
  engine.Run(kQuarter);
  EXPECT_EQ(o->transform().localPosition(), Vector3(1, 2, 0));
  engine.Run(kQuarter);
  // The first entry was checked above and is only repeated here. The rest shows that a callback at
  // the very end still runs before OnComplete.
  EXPECT_EQ(log, (std::vector<std::string>{log[0], "end " + std::to_string(Time::frameCount()), "complete"}));
}

TEST(TweenTest, LoopsRestartYoyoAndForeverUntilKilled) {
  Engine engine;
  SceneObject* restart = SceneObject::Create("restart");
  SceneObject* yoyo = SceneObject::Create("yoyo");
  SceneObject* forever = SceneObject::Create("forever");
  int restartDone = 0;
  Tweens::Move(restart->transform(), {1, 0, 0}, 0.25f)->SetEase(EaseType::Linear).SetLoops(2).OnComplete([&] {
    ++restartDone;
  });
  Tweens::Move(yoyo->transform(), {1, 0, 0}, 0.25f)->SetEase(EaseType::Linear).SetLoops(2, LoopType::Yoyo);
  auto f = Tweens::Move(forever->transform(), {1, 0, 0}, 0.25f);
  f->SetEase(EaseType::Linear).SetLoops(-1);
  engine.Run(kQuarter + 7);  // into the second loop
  // 22 frames are 15 for the first loop and 7 of the second. The restarted move is at 7/15, while
  // the yoyo runs back from 1 and is at 1 - 7/15 = 8/15.
  EXPECT_NEAR(restart->transform().localPosition().x, 7.0 / 15, 1e-3);
  EXPECT_NEAR(yoyo->transform().localPosition().x, 8.0 / 15, 1e-3);
  engine.Run(kQuarter - 7);
  EXPECT_FLOAT_EQ(restart->transform().localPosition().x, 1);
  // OnComplete runs once after the last loop, not after each one.
  EXPECT_EQ(restartDone, 1);
  EXPECT_FLOAT_EQ(yoyo->transform().localPosition().x, 0);  // back where it began
  engine.Run(4 * kQuarter + 3);
  EXPECT_TRUE(f->IsActive());
  // 30 frames were played before and 63 now, 93 in all: six full loops of 15 and 3 frames of the
  // next.
  EXPECT_NEAR(forever->transform().localPosition().x, 3.0 / 15, 1e-3);
  f->Kill();
  engine.Run(3);
  EXPECT_NEAR(forever->transform().localPosition().x, 3.0 / 15, 1e-3);
  EXPECT_EQ(restartDone, 1);
}

TEST(TweenTest, KillStopsInPlaceOrCompletesAndTweensOfADestroyedTargetStop) {
  Engine engine;
  SceneObject* a = SceneObject::Create("a");
  SceneObject* b = SceneObject::Create("b");
  SceneObject* gone = SceneObject::Create("gone");
  int aDone = 0, bDone = 0, goneDone = 0;
  Tweens::Move(a->transform(), {2, 0, 0}, 0.5f)->OnComplete([&] { ++aDone; });
  Tweens::Move(b->transform(), {2, 0, 0}, 0.5f)->OnComplete([&] { ++bDone; });
  Tweens::Move(gone->transform(), {2, 0, 0}, 0.5f)->OnComplete([&] { ++goneDone; });
  engine.Run(kQuarter);
  float where = a->transform().localPosition().x;
  EXPECT_GT(where, 0);
  // Kill takes the tween's target and answers how many tweens it stopped. By default the value
  // stays where it is and OnComplete does not run; with true the tween jumps to its end value and
  // OnComplete runs at once.
  EXPECT_EQ(Tweens::Kill(&a->transform()), 1);
  EXPECT_EQ(Tweens::Kill(&b->transform(), true), 1);
  EXPECT_FLOAT_EQ(b->transform().localPosition().x, 2);
  EXPECT_EQ(bDone, 1);
  SceneObject::DestroyImmediate(gone);
  // Far enough for all three moves to have ended had they still been playing, so a tween that
  // survived would show in the counters.
  engine.Run(2 * kQuarter);
  EXPECT_FLOAT_EQ(a->transform().localPosition().x, where);
  EXPECT_EQ(aDone, 0);
  EXPECT_EQ(bDone, 1);
  EXPECT_EQ(goneDone, 0);
  EXPECT_EQ(TweenSystem::Get().ActiveCount(), 0);
}

TEST(TweenTest, APunchSwingsAboutTheScaleAndComesToRestWhereItBegan) {
  Engine engine;
  SceneObject* o = SceneObject::Create("o");
  o->transform().SetLocalScale({2, 2, 2});
  Tweens::PunchScale(o->transform(), {0.5f, 0.5f, 0}, 0.5f, 4, 0.5f);
  float high = 2, low = 2;
  for (int i = 0; i < 2 * kQuarter; ++i) {
    // Steps single frames to catch the extremes of the swing, which a look at the end alone would
    // miss.
    engine.Step();
    high = std::max(high, o->transform().localScale().x);
    low = std::min(low, o->transform().localScale().x);
    EXPECT_FLOAT_EQ(o->transform().localScale().z, 2);
  }
  EXPECT_GT(high, 2.3f);
  EXPECT_LE(high, 2.5f);
  EXPECT_LT(low, 1.95f);
  // The punch adds at most 0.5 above the scale of 2, and the elasticity of 0.5 halves the swing
  // below it, so the lowest value allowed is 2 - 0.25 = 1.75.
  EXPECT_GT(low, 2 - 0.5f * 0.5f);  // back swings scaled by the elasticity
  EXPECT_FLOAT_EQ(o->transform().localScale().x, 2);
}

TEST(TweenTest, ADelayedCallRunsOnceAfterItsDelay) {
  Engine engine;
  int calls = 0;
  int64_t at = 0;
  Tweens::DelayedCall(0.25f, [&] {
    ++calls;
    at = Time::frameCount();
  });
  int64_t start = Time::frameCount();
  // Three times the delay, so a call that repeated would be counted more than once.
  engine.Run(3 * kQuarter);
  EXPECT_EQ(calls, 1);
  // One frame of leeway, as the call may land a frame to either side of the fifteenth.
  EXPECT_NEAR(static_cast<double>(at - start), kQuarter, 1);
}

}  // namespace
}  // namespace gm
