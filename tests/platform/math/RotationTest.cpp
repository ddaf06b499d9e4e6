/*
 * Checks the quaternion helpers in Rotation against turns worked out by hand, in a left-handed
 * world with x right, y up and z forward. Directions are compared by rotating a vector and passing
 * the result to Near; whole rotations are compared by the angle left between them, in degrees,
 * because a quaternion and its negation stand for the same turn. The tests share nothing but the
 * constant axes, so they can run in any order.
 */
#include "platform/math/Rotation.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/MathTestUtil.h"
#include "platform/math/Vectors.h"

namespace gm {
namespace {

using test::Near;

const Vector3 kRight(1, 0, 0), kUp(0, 1, 0), kForward(0, 0, 1);

TEST(Rotation, EulerAxesFollowLeftHandedWorld) {
  EXPECT_TRUE(Near(Rotation::Euler(0, 90, 0) * kForward, kRight));
  // A positive turn about x tips forward downwards, which is why the expected vector is -kUp.
  EXPECT_TRUE(Near(Rotation::Euler(90, 0, 0) * kForward, -kUp));
  EXPECT_TRUE(Near(Rotation::Euler(0, 0, 90) * kRight, kUp));
  EXPECT_TRUE(Near(Rotation::Euler(0, -90, 0) * kForward, -kRight));
}

TEST(Rotation, EulerAppliesZThenXThenY) {
  // Each case would land elsewhere with the pair of axes applied the other way round.
  EXPECT_TRUE(Near(Rotation::Euler(90, 90, 0) * kForward, -kUp));    // x before y
  // z first takes right to up, then x takes up to forward. With x first, right would stay put and
  // z would leave it at up.
  EXPECT_TRUE(Near(Rotation::Euler(90, 0, 90) * kRight, kForward));  // z before x
  // z takes right to up, which y leaves alone. With y first, right would go to -forward and z
  // would not move it.
  EXPECT_TRUE(Near(Rotation::Euler(0, 90, 90) * kRight, kUp));       // z before y
}

TEST(Rotation, ToEulerInvertsEulerIntoZeroTo360) {
  struct Case {
    Vector3 in, out;
  };
  // With x strictly between -90 and 90 the three angles come back one by one, only wrapped: -10
  // becomes 350, 370 becomes 10 and -45 becomes 315.
  const Case exact[] = {{{10, 20, 30}, {10, 20, 30}},
                        {{-10, 370, 0}, {350, 10, 0}},
                        {{0, 0, -45}, {0, 0, 315}},
                        {{45, 135, 225}, {45, 135, 225}},
                        {{0, 0, 0}, {0, 0, 0}}};
  for (const Case& c : exact)
    EXPECT_TRUE(Near(Rotation::ToEuler(Rotation::Euler(c.in)), c.out, 2e-3f)) << c.in.x;

  // Gimbal lock: at x = 90 only y - z is defined (y + z at x = -90); it all goes into y.
  EXPECT_TRUE(Near(Rotation::ToEuler(Rotation::Euler(90, 30, 40)), Vector3(90, 350, 0), 2e-3f));
  // Here 30 + 40 = 70 goes into y and x = -90 is reported as 270. In the case above, 30 - 40 = -10
  // wraps to 350.
  EXPECT_TRUE(Near(Rotation::ToEuler(Rotation::Euler(-90, 30, 40)), Vector3(270, 70, 0), 2e-3f));

  // These inputs lie at, near or beyond the poles, where different triples describe one rotation:
  // (120, 10, 10) is the same turn as (60, 190, 190). They are therefore compared as rotations,
  // not angle by angle.
  const Vector3 roundTrips[] = {{90, 30, 40},     {-90, 30, 40}, {89.99f, 10, 70}, {89.9995f, 10, 70},
                                {-89.9f, 200, 5}, {120, 10, 10}, {300, 250, 190},  {0.001f, 359.999f, 180}};
  for (const Vector3& e : roundTrips) {
    const Quaternion q = Rotation::Euler(e);
    const Vector3 back = Rotation::ToEuler(q);
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(back[i], 0.0f);
      // The bound is strict because wrapping can round onto it: -1e-6f + 360 gives exactly 360 in
      // float, which must be reported as 0.
      EXPECT_LT(back[i], 360.0f);
    }
    EXPECT_LT(Rotation::Angle(Rotation::Euler(back), q), 0.01f) << e.x << " " << e.y << " " << e.z;
  }
}

TEST(Rotation, LookRotationMapsForwardAndKeepsUp) {
  struct Case {
    Vector3 forward, up;
  };
  const Case cases[] = {{{0, 0, 1}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}},           {{0, 0, -3}, {0, 1, 0}},
                        {{1, 1, 1}, {0, 1, 0}}, {{0.2f, -0.9f, 0.1f}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}},
                        {{0, 0, 1}, {1, 1, 0}}};
  for (const Case& c : cases) {
    const Quaternion q = Rotation::LookRotation(c.forward, c.up);
    // Some forwards are not of unit length, such as (0, 0, -3), and the projection of up below is
    // only right for a unit f.
    const Vector3 f = glm::normalize(c.forward);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(q * kForward, f));
    // +y goes to the part of up that is perpendicular to forward.
    EXPECT_TRUE(Near(q * kUp, glm::normalize(c.up - f * glm::dot(c.up, f))));
  }
  // Without an up argument the result must match a plain quarter turn about y.
  EXPECT_LT(Rotation::Angle(Rotation::LookRotation(kRight), Rotation::Euler(0, 90, 0)), 1e-3f);
}

TEST(Rotation, LookRotationDegenerateInputs) {
  // A zero forward gives no direction to look in, so the answer is exactly the identity.
  EXPECT_EQ(Rotation::LookRotation(Vector3(0)), Rotation::Identity());
  // Each pair is parallel or opposite, so nothing of up remains perpendicular to forward. The last
  // pair also needs a half turn, for which no single shortest axis exists.
  const Vector3 parallel[][2] = {
      {kUp, kUp}, {-kUp, kUp}, {{1, 1, 0}, {2, 2, 0}}, {{1, 2, 3}, {-1, -2, -3}}, {-kForward, kForward}};
  for (const auto& [f, up] : parallel) {
    const Quaternion q = Rotation::LookRotation(f, up);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(q * kForward, glm::normalize(f)));
    // No up to keep: the shortest turn from +z, so looking straight up leaves +y pointing back.
    EXPECT_LT(Rotation::Angle(q, Rotation::FromToRotation(kForward, f)), 1e-3f);
  }
  // The shortest turn from +z to +y is 90 degrees about the x axis, and it carries +y to -z.
  EXPECT_TRUE(Near(Rotation::LookRotation(kUp) * kUp, -kForward));
}

TEST(Rotation, NormalisedBlendStaysUnitAndTakesShortPath) {
  const Quaternion a = Rotation::Euler(10, 20, 30);
  const Quaternion b = Rotation::Euler(-60, 170, 5);
  for (float t : {0.0f, 0.1f, 0.33f, 0.5f, 0.77f, 1.0f}) {
    // A plain weighted sum of two unit quaternions is shorter than 1 between the ends, so this
    // holds only if the blend is normalised again.
    EXPECT_NEAR(glm::length(Rotation::Lerp(a, b, t)), 1.0f, 1e-6f) << t;
  }
  EXPECT_LT(Rotation::Angle(Rotation::Lerp(a, b, 7.0f), b), 1e-3f);  // t clamped
  EXPECT_LT(Rotation::Angle(Rotation::Lerp(a, b, -1.0f), a), 1e-3f);

  // 350 degrees about up is -10 degrees; its quaternion lies in the other hemisphere.
  const Quaternion id = Rotation::Identity();
  const Quaternion q350 = Rotation::AngleAxis(350, kUp);
  // Guards the setup: the dot is cos(175 degrees), about -0.996. Were it positive, the checks
  // below would not exercise the short path.
  ASSERT_LT(Rotation::Dot(id, q350), 0.0f);
  // Half of the 10 degree short way is 5; blending the long way round would give 175.
  EXPECT_NEAR(Rotation::Angle(id, Rotation::Lerp(id, q350, 0.5f)), 5.0f, 1e-3f);
  EXPECT_NEAR(Rotation::Angle(id, Rotation::Slerp(id, q350, 0.5f)), 5.0f, 1e-3f);
  // Same rotation with the quaternion negated: blending must not swing round.
  EXPECT_NEAR(Rotation::Angle(id, Rotation::Lerp(id, -Rotation::AngleAxis(30, kUp), 0.5f)), 15.0f, 1e-3f);
}

TEST(Rotation, SlerpIsUniformInAngle) {
  const Quaternion id = Rotation::Identity();
  // The axis is deliberately not of unit length.
  const Quaternion target = Rotation::AngleAxis(120, Vector3(1, 2, 3));
  // A quarter of 120 degrees is 30 and three quarters is 90; a normalised linear blend matches
  // this only at the ends and the middle.
  EXPECT_NEAR(Rotation::Angle(id, Rotation::Slerp(id, target, 0.25f)), 30.0f, 1e-3f);
  EXPECT_NEAR(Rotation::Angle(id, Rotation::Slerp(id, target, 0.75f)), 90.0f, 1e-3f);
  EXPECT_LT(Rotation::Angle(Rotation::Slerp(id, target, 2.0f), target), 1e-3f);
}

TEST(Rotation, RotateTowardsLimitsTheStep) {
  const Quaternion from = Rotation::Euler(0, 0, 0), to = Rotation::Euler(0, 90, 0);
  const Quaternion step = Rotation::RotateTowards(from, to, 30);
  EXPECT_NEAR(Rotation::Angle(from, step), 30.0f, 1e-3f);
  // 30 and 60 add up to the full 90, so the step lies on the direct path and not merely at the
  // right distance from the start.
  EXPECT_NEAR(Rotation::Angle(step, to), 60.0f, 1e-3f);
  // A limit of 120 exceeds the 90 degrees left, so the result stops at the target.
  EXPECT_LT(Rotation::Angle(Rotation::RotateTowards(from, to, 120), to), 1e-4f);
}

TEST(Rotation, AngleIsAccurateForSmallDifferences) {
  const Quaternion q = Rotation::Euler(30, 40, 50);
  // For 0.1 degrees the dot product is only about 4e-7 below 1, a handful of float steps, so
  // taking its acos would be too coarse.
  EXPECT_NEAR(Rotation::Angle(q, q * Rotation::AngleAxis(0.1f, kUp)), 0.1f, 1e-3f);
  EXPECT_NEAR(Rotation::Angle(q, -q), 0.0f, 1e-3f);
  // A turn of 200 degrees is 160 the other way, and the shorter one is reported.
  EXPECT_NEAR(Rotation::Angle(q, q * Rotation::AngleAxis(200, kRight)), 160.0f, 1e-3f);
  EXPECT_LT(Rotation::Angle(q * Rotation::Inverse(q), Rotation::Identity()), 1e-3f);
}

TEST(Rotation, FromToRotationIncludingOpposites) {
  // Opposite vectors have a zero cross product and so suggest no axis; one perpendicular to them
  // has to be chosen. Equal vectors have a zero cross product too, but need no turn.
  const Vector3 pairs[][2] = {{kForward, kRight}, {{1, 2, 3}, {-2, 0.5f, 1}}, {kUp, -kUp},
                              {kRight, -kRight},  {{1, 1, 0}, {-1, -1, 0}},   {kUp, kUp}};
  for (const auto& p : pairs) {
    const Quaternion q = Rotation::FromToRotation(p[0], p[1]);
    EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
    EXPECT_TRUE(Near(q * glm::normalize(p[0]), glm::normalize(p[1])));
  }
  EXPECT_EQ(Rotation::FromToRotation(Vector3(0), kUp), Rotation::Identity());
}

}  // namespace
}  // namespace gm
