/*
 * Checks scalar helpers for rounding, wrapping, interpolation, angles and smoothing, mostly with
 * tables of inputs and expected results. The rows concentrate on the edges: halves, negative
 * inputs, zero lengths, equal ends and values too large for an int. The two stepping helpers are
 * also run in loops, feeding each result back in, to show that they settle on the target without
 * passing it.
 */
#include "platform/math/Mathf.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace gm {
namespace {

TEST(Mathf, RoundToIntSendsHalvesToEven) {
  struct Case {
    float in;
    int out;
  };
  // Halves go to the even neighbour, so 0.5 gives 0 and 1.5 gives 2. Values beyond the int range
  // stop at its ends, since converting them directly would be undefined.
  const Case cases[] = {{0.5f, 0},   {1.5f, 2},   {2.5f, 2},  {3.5f, 4},        {-0.5f, 0},
                        {-1.5f, -2}, {-2.5f, -2}, {0.49f, 0}, {0.51f, 1},       {-0.51f, -1},
                        {2.7f, 3},   {-2.7f, -3}, {0.0f, 0},  {1e10f, INT_MAX}, {-1e10f, INT_MIN}};
  for (const Case& c : cases) EXPECT_EQ(Mathf::RoundToInt(c.in), c.out) << c.in;
  // NaN has no integer value either, and maps to 0.
  EXPECT_EQ(Mathf::RoundToInt(std::numeric_limits<float>::quiet_NaN()), 0);
}

TEST(Mathf, FloorAndCeilToInt) {
  EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
  EXPECT_EQ(Mathf::CeilToInt(-0.5f), 0);
  EXPECT_EQ(Mathf::FloorToInt(2.999f), 2);
  EXPECT_EQ(Mathf::CeilToInt(2.001f), 3);
  EXPECT_EQ(Mathf::CeilToInt(1e20f), INT_MAX);
}

TEST(Mathf, RepeatWrapsIntoRangeIncludingNegatives) {
  struct Case {
    float t, length, out;
  };
  // The wrap subtracts whole lengths rounded down: for -1 and 3 that is -1 - (-1 * 3) = 2. A zero
  // or negative length gives 0.
  const Case cases[] = {{5, 3, 2},        {-1, 3, 2},      {-3, 3, 0}, {3, 3, 0}, {0, 3, 0},
                        {-4.5f, 2, 1.5f}, {7.5f, 2.5f, 0}, {1, 0, 0},  {1, -2, 0}};
  for (const Case& c : cases)
    EXPECT_NEAR(Mathf::Repeat(c.t, c.length), c.out, 1e-6f) << c.t << " " << c.length;
  // Tiny negative t: t / length underflows to -0 (or the sum rounds to length); the result must stay in
  // range.
  for (float t : {-1e-9f, -1e-44f}) {
    const float wrapped = Mathf::Repeat(t, 360.0f);
    EXPECT_GE(wrapped, 0.0f) << t;
    // The upper end is allowed because -1e-9 + 360 rounds to exactly 360 as a float.
    EXPECT_LE(wrapped, 360.0f) << t;
  }
}

TEST(Mathf, PingPongBouncesIncludingNegatives) {
  struct Case {
    float t, out;
  };
  // With length 2 the pattern repeats every 4 and mirrors around 0, so 3 and -3 both give 1.
  const Case cases[] = {{0, 0}, {1, 1},  {2, 2},  {2.5f, 1.5f}, {3, 1}, {4, 0},
                        {5, 1}, {-1, 1}, {-2, 2}, {-3, 1},      {-4, 0}};
  for (const Case& c : cases) EXPECT_NEAR(Mathf::PingPong(c.t, 2.0f), c.out, 1e-6f) << c.t;
  EXPECT_EQ(Mathf::PingPong(3.0f, 0.0f), 0.0f);
}

TEST(Mathf, LerpClampsAndInverseLerpHandlesEqualEnds) {
  struct Case {
    float a, b, t, out;
  };
  const Case cases[] = {
      {0, 10, -1, 0}, {0, 10, 2, 10}, {0, 10, 0.25f, 2.5f}, {10, 0, 0.25f, 7.5f}, {-4, 4, 1, 4}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Mathf::Lerp(c.a, c.b, c.t), c.out) << c.t;
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, 2), 20);
  EXPECT_FLOAT_EQ(Mathf::LerpUnclamped(0, 10, -0.5f), -5);

  // Equal ends would divide by zero, so the result is fixed at 0.
  EXPECT_EQ(Mathf::InverseLerp(5, 5, 7), 0.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, 15), 1.0f);
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(0, 10, -3), 0.0f);
  // Ends may run downwards: (2.5 - 10) / (0 - 10) = 0.75.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(10, 0, 2.5f), 0.75f);
}

TEST(Mathf, MoveTowardsNeverOvershoots) {
  struct Case {
    float current, target, maxDelta, out;
  };
  // A step larger than the gap stops at the target, as from 9 to 10 with 3. A negative step moves
  // away from the target, so 0 goes to -2.
  const Case cases[] = {{0, 10, 3, 3},  {0, 10, 30, 10}, {0, -10, 3, -3},
                        {9, 10, 3, 10}, {5, 5, 1, 5},    {0, 10, -2, -2}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(Mathf::MoveTowards(c.current, c.target, c.maxDelta), c.out)
        << c.current << "->" << c.target;

  float value = 0.0f;
  for (int i = 0; i < 20; ++i) {
    value = Mathf::MoveTowards(value, 1.0f, 0.3f);
    ASSERT_LE(value, 1.0f);
  }
  // Three steps reach about 0.9 and the fourth lands exactly on 1, where later calls must stay.
  EXPECT_EQ(value, 1.0f);
}

TEST(Mathf, AnglesTakeTheShortWayAround) {
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 180), 180);
  // A half turn is always reported as 180, never -180, so the result lies above -180 and up to
  // 180.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, -180), 180);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(0, 540), 180);
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(720, 30), 30);

  // The result is not wrapped: 350 plus half of the 20 degree difference is 360, not 0.
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(350, 10, 0.5f), 360);
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 0.25f), 5);
  EXPECT_FLOAT_EQ(Mathf::LerpAngle(10, 350, 3.0f), -10);  // t clamped

  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 5), 355);
  // Once the step covers the gap the target is returned as given, so this is 10 and not 370.
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(350, 10, 50), 10);
  EXPECT_FLOAT_EQ(Mathf::MoveTowardsAngle(10, 350, 5), 5);
}

TEST(Mathf, ApproximatelyIsRelative) {
  // The tolerance grows with the size of the values: a gap of 0.5 is accepted at a million, but
  // 0.00001 is too much at 1.
  EXPECT_TRUE(Mathf::Approximately(1.0f, 1.0f + 1e-7f));
  EXPECT_FALSE(Mathf::Approximately(1.0f, 1.00001f));
  EXPECT_TRUE(Mathf::Approximately(1e6f, 1e6f + 0.5f));
  EXPECT_FALSE(Mathf::Approximately(1e6f, 1e6f + 2.0f));
  EXPECT_TRUE(Mathf::Approximately(0.0f, 0.0f));
  // Next to zero there is almost no slack, so even 1e-30 counts as different.
  EXPECT_FALSE(Mathf::Approximately(0.0f, 1e-30f));
}

TEST(Mathf, SignSmoothStepAndClamp) {
  // Zero counts as positive, with either sign bit.
  EXPECT_EQ(Mathf::Sign(0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-0.0f), 1.0f);
  EXPECT_EQ(Mathf::Sign(-2.0f), -1.0f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.5f), 5);
  // The eased factor is 3 * 0.0625 - 2 * 0.015625 = 0.15625, scaled by 10.
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 0.25f), 1.5625f);
  EXPECT_FLOAT_EQ(Mathf::SmoothStep(0, 10, 4.0f), 10);
  EXPECT_EQ(Mathf::Clamp(7, 0, 5), 5);
  EXPECT_EQ(Mathf::Clamp(-7.0f, -1.0f, 1.0f), -1.0f);
}

TEST(Mathf, SmoothDampApproachesWithoutOvershoot) {
  float value = 0.0f, velocity = 0.0f, previous = 0.0f;
  for (int i = 0; i < 300; ++i) {
    // The velocity is updated through the reference, so a caller keeps one variable per smoothed
    // value between frames. These 300 steps make 5 seconds.
    value = Mathf::SmoothDamp(value, 10.0f, velocity, 0.3f, 1.0f / 60.0f);
    ASSERT_GE(value, previous);
    ASSERT_LE(value, 10.0f);
    previous = value;
  }
  EXPECT_NEAR(value, 10.0f, 1e-3f);

  // One huge step lands on the target instead of past it.
  velocity = 50.0f;
  EXPECT_EQ(Mathf::SmoothDamp(9.0f, 10.0f, velocity, 0.1f, 5.0f), 10.0f);
  // Landing on the target also clears the velocity, or the next call would carry on past it.
  EXPECT_EQ(velocity, 0.0f);
}

}  // namespace
}  // namespace gm
