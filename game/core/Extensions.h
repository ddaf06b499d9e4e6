#pragma once
#include "platform/math/MathTypes.h"

namespace Gearmend {

// Small numeric helpers shared by the game.
class Extensions {
 public:
  // Horsepower to kilowatts, as a single-precision factor.
  static constexpr float KilowattFactor = 0.735499f;

  // True when the squared distance is strictly below accuracy squared.
  static bool Vector3Equal(const gm::Vector3& lhs, const gm::Vector3& rhs, float accuracy);
  // hp × 0.735499 to the nearest integer, halves to even.
  static int ConvertToKW(float hp);
};

}  // namespace Gearmend
