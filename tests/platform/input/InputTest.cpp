/*
 * Queues pointer calls on the Input singleton and steps an Engine to see which state each frame
 * reports. Queued calls show in the static getters after a step, so every group of checks follows
 * one.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace gm {
namespace {

TEST(InputTest, PressAndReleaseQueuedTogetherSpanTwoFrames) {
  Engine engine;
  Input& input = Input::Get();
  int events = 0;
  input.pointerEvent.Subscribe([&](const PointerEvent&) { ++events; });
  input.PointerDown({10, 20});
  input.PointerMove({15, 20});
  input.PointerUp({15, 25});
  // The press and the move share this frame, so the position is the move's; the release waits, or
  // the press would never be seen as held.
  engine.Step();
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_EQ(Input::phase(), TouchPhase::Began);
  EXPECT_EQ(Input::pointerPosition(), Vector2(15, 20));
  engine.Step();
  EXPECT_FALSE(Input::GetPointer());
  EXPECT_TRUE(Input::GetPointerUp());
  EXPECT_EQ(Input::phase(), TouchPhase::Ended);
  EXPECT_EQ(Input::pointerPosition(), Vector2(15, 25));
  engine.Step();
  EXPECT_FALSE(Input::GetPointerUp());
  EXPECT_EQ(Input::phase(), TouchPhase::None);
  // Every queued call raised its own event, although two of them shared a frame.
  EXPECT_EQ(events, 3);
}

TEST(InputTest, HeldPointerReportsMovedAndStationary) {
  Engine engine;
  Input::Get().PointerDown({0, 0});
  engine.Step();
  Input::Get().PointerMove({5, 5});
  engine.Step();
  EXPECT_EQ(Input::phase(), TouchPhase::Moved);
  // No move was queued for this step, so the held pointer turns stationary.
  engine.Step();
  EXPECT_EQ(Input::phase(), TouchPhase::Stationary);
  EXPECT_EQ(Input::touchCount(), 1);
}

}  // namespace
}  // namespace gm
