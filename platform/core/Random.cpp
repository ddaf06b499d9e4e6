/*
 * Draws its values from one shared Mersenne Twister, so a seed fixes the results as long as
 * callers draw in the same order.
 */
#include "platform/core/Random.h"

#include <cmath>

#include "platform/core/StaticRegistry.h"

namespace gm {

namespace {
std::mt19937_64 generator{0};
const bool registered = StaticRegistry::Register([] { generator.seed(0); });
}  // namespace

void Random::InitState(uint64_t seed) {
  generator.seed(seed);
}
std::mt19937_64& Random::Generator() {
  return generator;
}

float Random::value() {
  // 24 random bits over 2^24 - 1 reach 1.0 exactly.
  uint32_t bits = static_cast<uint32_t>(generator() >> 40);
  return static_cast<float>(bits) / static_cast<float>((1u << 24) - 1u);
}

float Random::Range(float min, float max) {
  return min + (max - min) * value();
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  // Widening to 64 bits first avoids int overflow: min -2000000000 and max 2000000000 give a span
  // of 4000000000.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
  return static_cast<int>(min + static_cast<int64_t>(generator() % span));
}

Vector3 Random::onUnitSphere() {
  float z = Range(-1.0f, 1.0f);
  float a = Range(0.0f, 6.2831853f);
  float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(a), r * std::sin(a), z};
}

Vector3 Random::insideUnitSphere() {
  // The cube root spreads points evenly through the volume; value() alone would crowd them near
  // the centre.
  return onUnitSphere() * std::cbrt(value());
}

Vector2 Random::insideUnitCircle() {
  float a = Range(0.0f, 6.2831853f);
  float r = std::sqrt(value());
  return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace gm
