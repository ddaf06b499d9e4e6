/*
 * Compares vectors by the length of their difference, so the tolerance limits the combined error
 * of all axes, and a failure prints both vectors and that distance.
 */
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/math/MathTypes.h"

namespace gm::test {

inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected,
                                       float tolerance = 1e-5f) {
  const float error = glm::length(actual - expected);
  // A NaN error fails this comparison and is reported as a mismatch.
  if (error <= tolerance) return ::testing::AssertionSuccess();
  std::ostringstream out;
  out << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
      << expected.y << ", " << expected.z << "), off by " << error;
  return ::testing::AssertionFailure() << out.str();
}

}  // namespace gm::test
