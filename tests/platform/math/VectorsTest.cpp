/*
 * Checks the vector helpers against small hand-worked values, many built on the 3-4-5 triangle.
 * Exact comparison is used where a helper must hand back a given value or zero, and Near where
 * rounding is expected. Most tests are single calls; the MoveTowards and SmoothDamp loops feed
 * each result into the next call, as a frame loop would.
 */
#include "platform/math/Vectors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/MathTestUtil.h"

namespace gm {
namespace {

using test::Near;

TEST(Vectors, LerpClampsT) {
  const Vector3 a(0, 0, 0), b(2, 4, -6);
  EXPECT_TRUE(Near(Vectors::Lerp(a, b, 0.5f), Vector3(1, 2, -3)));
  EXPECT_TRUE(Near(Vectors::Lerp(a, b, 3.0f), b));
  EXPECT_TRUE(Near(Vectors::Lerp(a, b, -1.0f), a));
  EXPECT_TRUE(Near(Vectors::LerpUnclamped(a, b, 2.0f), 2.0f * b));
  EXPECT_FLOAT_EQ(Vectors::Lerp(Vector2(0, 0), Vector2(4, 2), 2.0f).x, 4.0f);
}

TEST(Vectors, MoveTowardsStopsAtTarget) {
  const Vector3 target(3, 4, 0);
  // The target is 5 away, so a step of 2 covers 2/5 of (3, 4, 0).
  EXPECT_TRUE(Near(Vectors::MoveTowards(Vector3(0), target, 2.0f), Vector3(1.2f, 1.6f, 0)));
  EXPECT_EQ(Vectors::MoveTowards(Vector3(0), target, 10.0f), target);
  EXPECT_EQ(Vectors::MoveTowards(target, target, 1.0f), target);

  Vector3 p(0);
  // 5 / 0.7 is about 7.1, so the eighth step lands on the target and the last two must leave it
  // there exactly.
  for (int i = 0; i < 10; ++i) {
    p = Vectors::MoveTowards(p, target, 0.7f);
    ASSERT_LE(Vectors::Distance(Vector3(0), p), 5.0f + 1e-5f);
  }
  EXPECT_EQ(p, target);
}

TEST(Vectors, NormalizeTreatsTinyAsZero) {
  EXPECT_TRUE(Near(Vectors::Normalize(Vector3(3, 4, 0)), Vector3(0.6f, 0.8f, 0)));
  // Lengths of 1e-6 and 2e-6 count as zero, so rounding noise is not blown up into a unit
  // direction.
  EXPECT_EQ(Vectors::Normalize(Vector3(1e-6f, 0, 0)), Vector3(0));
  EXPECT_EQ(Vectors::Normalize(Vector3(0)), Vector3(0));
  EXPECT_EQ(Vectors::Normalize(Vector2(0, 2e-6f)), Vector2(0));
}

TEST(Vectors, ClampMagnitude) {
  // Length 5 is cut to 2.5, halving each component; the next vector, about 1.41 long, is under its
  // limit and must come back unchanged.
  EXPECT_TRUE(Near(Vectors::ClampMagnitude(Vector3(3, 4, 0), 2.5f), Vector3(1.5f, 2, 0)));
  EXPECT_EQ(Vectors::ClampMagnitude(Vector3(1, 1, 0), 2.0f), Vector3(1, 1, 0));
}

TEST(Vectors, AnglesInDegrees) {
  EXPECT_NEAR(Vectors::Angle(Vector3(1, 0, 0), Vector3(0, 5, 0)), 90.0f, 1e-4f);
  EXPECT_NEAR(Vectors::Angle(Vector3(1, 0, 0), Vector3(-2, 0, 0)), 180.0f, 1e-4f);
  // A zero vector has no direction; the answer is 0 instead of a NaN.
  EXPECT_EQ(Vectors::Angle(Vector3(0), Vector3(1, 0, 0)), 0.0f);
  // Nearly parallel vectors: acos of the dot product would be off by ~0.02 degrees here.
  const float small = 0.01f * Mathf::Deg2Rad;
  EXPECT_NEAR(Vectors::Angle(Vector3(1, 0, 0), Vector3(std::cos(small), std::sin(small), 0)), 0.01f, 1e-4f);

  // Left-handed, y up: turning forward to right about up is positive.
  EXPECT_NEAR(Vectors::SignedAngle(Vectors::Forward(), Vectors::Right(), Vectors::Up()), 90.0f, 1e-4f);
  // Swapping the two vectors flips the sign.
  EXPECT_NEAR(Vectors::SignedAngle(Vectors::Right(), Vectors::Forward(), Vectors::Up()), -90.0f, 1e-4f);
  EXPECT_NEAR(Vectors::SignedAngle(Vector2(1, 0), Vector2(0, 1)), 90.0f, 1e-4f);
  EXPECT_NEAR(Vectors::Angle(Vector2(1, 0), Vector2(0, -1)), 90.0f, 1e-4f);
}

TEST(Vectors, ProjectReflect) {
  // The normal has length 5, so the result is right only if that length is divided out.
  EXPECT_TRUE(Near(Vectors::ProjectOnPlane(Vector3(1, 2, 3), Vector3(0, 5, 0)), Vector3(1, 0, 3)));
  EXPECT_TRUE(Near(Vectors::Project(Vector3(1, 2, 3), Vector3(0, 2, 0)), Vector3(0, 2, 0)));
  EXPECT_EQ(Vectors::Project(Vector3(1, 2, 3), Vector3(0)), Vector3(0));
  EXPECT_TRUE(Near(Vectors::Reflect(Vector3(1, -1, 0), Vectors::Up()), Vector3(1, 1, 0)));
}

TEST(Vectors, SmoothDampReachesTargetWithoutOvershoot) {
  const Vector3 target(4, -2, 1);
  Vector3 p(0), velocity(0);
  // 300 frames at 60 per second are 5 seconds, or twenty smoothing times. The velocity lives
  // outside the loop because it carries over from frame to frame.
  for (int i = 0; i < 300; ++i) {
    p = Vectors::SmoothDamp(p, target, velocity, 0.25f, 1.0f / 60.0f);
    ASSERT_GE(glm::dot(target - p, target), -1e-4f);  // never beyond the target along the approach
  }
  EXPECT_TRUE(Near(p, target, 1e-3f));
}

}  // namespace
}  // namespace gm
