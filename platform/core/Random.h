#pragma once
#include <cstdint>
#include <random>

#include "platform/math/MathTypes.h"

namespace gm {

// The engine's one seedable generator (--seed). Float ranges include both ends; integer ranges exclude
// the maximum.
class Random {
 public:
  static void InitState(uint64_t seed);
  static float value();  // 0..1 inclusive
  static float Range(float min, float max);
  static int Range(int min, int max);
  static Vector3 insideUnitSphere();
  static Vector3 onUnitSphere();
  static Vector2 insideUnitCircle();
  static std::mt19937_64& Generator();
};

}  // namespace gm
