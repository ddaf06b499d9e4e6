/*
 * Checks a keyframe curve that blends between neighbouring keys with cubic Hermite polynomials.
 * Each key holds time, value, incoming tangent and outgoing tangent, and a segment uses the
 * outgoing tangent of its left key and the incoming one of its right key. The tests cover
 * evaluation, the linear and smooth tangent rules, and how adding or removing keys keeps them
 * sorted by time.
 */
#include "platform/math/Curve.h"

#include <gtest/gtest.h>

#include <limits>

namespace gm {
namespace {

TEST(Curve, HermiteValuesMatchHandComputedNumbers) {
  // p(s) = h00 v0 + h10 dt m0 + h01 v1 + h11 dt m1 with dt = 2, v0 = 0, m0 = 1, v1 = 4, m1 = 0.
  const Curve curve({{0, 0, 0, 1}, {2, 4, 0, 0}});
  // At s = 0.5 the weights h10 and h01 are 0.125 and 0.5, so the value is 0.125 * 2 * 1 + 0.5 * 4
  // = 2.25.
  EXPECT_NEAR(curve.Evaluate(1.0f), 2.25f, 1e-6f);     // s = 0.5
  EXPECT_NEAR(curve.Evaluate(0.5f), 0.90625f, 1e-6f);  // s = 0.25
  EXPECT_NEAR(curve.Evaluate(1.5f), 3.46875f, 1e-6f);  // s = 0.75

  // Same with the tangent on the arriving side: v0 = 0, m0 = 0, v1 = 4, m1 = -2.
  const Curve arriving({{0, 0, 0, 0}, {2, 4, -2, 0}});
  // Here h11 is -0.125, so the tangent adds -0.125 * 2 * -2 = 0.5 to the midpoint 2.
  EXPECT_NEAR(arriving.Evaluate(1.0f), 2.5f, 1e-6f);
  EXPECT_NEAR(arriving.Evaluate(0.5f), 0.8125f, 1e-6f);

  // With flat ends the curve is 3s^2 - 2s^3, which is 0.15625 at a quarter.
  const Curve ease = Curve::EaseInOut(0, 0, 1, 1);
  EXPECT_NEAR(ease.Evaluate(0.25f), 0.15625f, 1e-6f);
  EXPECT_NEAR(ease.Evaluate(0.5f), 0.5f, 1e-6f);
}

TEST(Curve, HeldConstantOutsideTheKeys) {
  const Curve curve = Curve::Linear(1, 10, 3, 20);
  EXPECT_EQ(curve.Evaluate(-100.0f), 10.0f);
  EXPECT_EQ(curve.Evaluate(1.0f), 10.0f);
  EXPECT_EQ(curve.Evaluate(3.0f), 20.0f);
  EXPECT_EQ(curve.Evaluate(1e9f), 20.0f);
  // NaN compares false with every key time, and the curve answers with its first value.
  EXPECT_EQ(curve.Evaluate(std::numeric_limits<float>::quiet_NaN()), 10.0f);

  // A curve without keys gives 0, and one with a single key gives its value at any time, whatever
  // its tangents.
  EXPECT_EQ(Curve().Evaluate(1.0f), 0.0f);
  EXPECT_EQ(Curve({{5, 7, 3, 3}}).Evaluate(0.0f), 7.0f);
  EXPECT_EQ(Curve({{5, 7, 3, 3}}).Evaluate(9.0f), 7.0f);
  EXPECT_EQ(Curve::Constant(0, 1, 4).Evaluate(0.3f), 4.0f);
}

TEST(Curve, LinearAndSmoothTangentsDiffer) {
  // Keys (0, 0), (1, 2), (3, 2): smooth gives the middle key slope (2 - 0) / (3 - 0) and flat ends.
  Curve curve({{0, 0, 5, 5}, {1, 2, 5, 5}, {3, 2, 5, 5}});
  curve.SetLinearTangents();
  EXPECT_NEAR(curve.Evaluate(0.5f), 1.0f, 1e-6f);
  EXPECT_NEAR(curve.Evaluate(0.25f), 0.5f, 1e-6f);
  EXPECT_NEAR(curve.Evaluate(2.0f), 2.0f, 1e-6f);

  curve.SmoothTangents();
  EXPECT_EQ(curve.keys()[0].outTangent, 0.0f);
  EXPECT_NEAR(curve.keys()[1].inTangent, 2.0f / 3.0f, 1e-6f);
  EXPECT_NEAR(curve.keys()[1].outTangent, 2.0f / 3.0f, 1e-6f);
  EXPECT_EQ(curve.keys()[2].inTangent, 0.0f);
  // The slope at the middle key arrives at the end of the first segment, so it pulls the midpoint
  // below 1; in the next segment it leaves the key and lifts the midpoint above 2.
  EXPECT_NEAR(curve.Evaluate(0.5f), 1.0f - 0.125f * (2.0f / 3.0f), 1e-6f);
  EXPECT_NEAR(curve.Evaluate(2.0f), 2.0f + 0.125f * 2.0f * (2.0f / 3.0f), 1e-6f);  // bulges over 2
}

TEST(Curve, AddKeyKeepsOrderAndSmoothsLikeSmoothTangents) {
  Curve built;
  struct Add {
    float time, value;
    int index;
  };
  // The third field is the sorted position AddKey must return, so time 0 added after time 2 lands
  // at index 0.
  for (const Add& add : {Add{2, 5, 0}, Add{0, 1, 0}, Add{5, 0, 2}, Add{1, 3, 1}, Add{7, 2, 4}}) {
    EXPECT_EQ(built.AddKey(add.time, add.value), add.index) << add.time;
    // The reference smooths every key afresh, so equality shows that the neighbours of a new key
    // were updated too.
    Curve reference(built.keys());
    reference.SmoothTangents();
    EXPECT_EQ(built.keys(), reference.keys()) << "after adding at " << add.time;
  }
  EXPECT_EQ(built.AddKey(1, 9), -1);  // time taken
  ASSERT_EQ(built.length(), 5u);
  EXPECT_EQ(built.keys()[1].value, 3.0f);
  // The neighbours are (1, 3) and (5, 0), so the slope is -3 / 4. The refused key at time 1 did
  // not change it.
  EXPECT_NEAR(built.keys()[2].outTangent, (0.0f - 3.0f) / (5.0f - 1.0f), 1e-6f);  // key at 2

  const Curve unsorted({{5, 0, 0, 0}, {0, 1, 0, 0}, {2, 5, 0, 0}});
  EXPECT_EQ(unsorted.keys()[0].time, 0.0f);
  EXPECT_EQ(unsorted.keys()[2].time, 5.0f);

  built.RemoveKey(0);
  built.RemoveKey(99);  // out of range: ignored
  EXPECT_EQ(built.length(), 4u);
  // The first key is now (1, 3), and its value holds for earlier times.
  EXPECT_EQ(built.Evaluate(0.0f), 3.0f);
}

TEST(Curve, FindsTheRightSegmentAmongManyKeys) {
  std::vector<Keyframe> keys;
  for (int i = 0; i <= 200; ++i) keys.push_back({float(i), float(i * i), 0, 0});
  Curve curve(std::move(keys));
  curve.SetLinearTangents();
  for (int i : {0, 1, 57, 128, 199}) {
    // Halfway along a straight segment the value is the mean of its ends: for i = 57, (3249 +
    // 3364) / 2 = 3306.5. A neighbouring segment would be far off.
    EXPECT_NEAR(curve.Evaluate(i + 0.5f), (i * i + (i + 1) * (i + 1)) / 2.0f, 1e-2f) << i;
    EXPECT_EQ(curve.Evaluate(float(i)), float(i * i)) << i;
  }
}

TEST(Curve, InfiniteTangentSteps) {
  const float inf = std::numeric_limits<float>::infinity();
  // An infinite outgoing tangent makes the segment a step: it holds 1 until the next key, where
  // plain Hermite arithmetic would give no finite value.
  const Curve curve({{0, 1, 0, inf}, {1, 5, 0, 0}});
  EXPECT_EQ(curve.Evaluate(0.99f), 1.0f);
  EXPECT_EQ(curve.Evaluate(1.0f), 5.0f);
}

}  // namespace
}  // namespace gm
