/*
 * Scalar maths without stored state; SmoothDamp keeps its velocity in the caller's variable. The
 * angle functions reduce a difference with DeltaAngle, which wraps through Repeat, and the
 * conversions to int round first and then pass through ToIntSaturated. Several guards are written
 * as negated comparisons so that NaN takes the early exit too.
 */
#include "platform/math/Mathf.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace gm {

// NaN fails both comparisons and is returned unchanged.
float Mathf::Clamp(float value, float min, float max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

int Mathf::Clamp(int value, int min, int max) {
  if (value < min) return min;
  if (value > max) return max;
  return value;
}

float Mathf::Clamp01(float value) {
  return Clamp(value, 0.0f, 1.0f);
}

float Mathf::Lerp(float a, float b, float t) {
  return a + (b - a) * Clamp01(t);
}

float Mathf::LerpUnclamped(float a, float b, float t) {
  return a + (b - a) * t;
}

// Also works for a descending range: a = 10, b = 0, value = 7.5 gives 0.25.
float Mathf::InverseLerp(float a, float b, float value) {
  if (a == b) return 0.0f;
  return Clamp01((value - a) / (b - a));
}

float Mathf::SmoothStep(float from, float to, float t) {
  t = Clamp01(t);
  t = t * t * (3.0f - 2.0f * t);
  return from + (to - from) * t;
}

float Mathf::MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

// The result is not wrapped: from 350 towards 10 by 5, delta is 20 and the answer 355; a step of
// 15 would give 365.
float Mathf::MoveTowardsAngle(float current, float target, float maxDelta) {
  const float delta = DeltaAngle(current, target);
  if (-maxDelta < delta && delta < maxDelta) return target;
  return MoveTowards(current, current + delta, maxDelta);
}

float Mathf::DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.0f);
  if (delta > 180.0f) delta -= 360.0f;
  return delta;
}

float Mathf::LerpAngle(float a, float b, float t) {
  return a + DeltaAngle(a, b) * Clamp01(t);
}

float Mathf::Repeat(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  // Floor makes negative t wrap upwards, so Repeat(-1, 3) is 2. The clamp catches results that
  // rounding pushes just outside the range.
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float Mathf::PingPong(float t, float length) {
  if (!(length > 0.0f)) return 0.0f;
  t = Repeat(t, length * 2.0f);
  return length - std::fabs(t - length);
}

float Mathf::Round(float value) {
  if (!std::isfinite(value)) return value;
  const float lower = std::floor(value);
  const float frac = value - lower;  // exact for floats
  if (frac > 0.5f) return lower + 1.0f;
  if (frac < 0.5f) return lower;
  // Exactly half: 2.5 has the even lower neighbour 2 and stays there, 3.5 goes up to 4, and -2.5
  // goes from -3 up to -2.
  return std::fmod(lower, 2.0f) == 0.0f ? lower : lower + 1.0f;
}

int Mathf::ToIntSaturated(float value) {
  // NaN would pass both range checks below and reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  // INT_MAX is not representable as float; 2^31 is, and anything at or above it saturates.
  if (value >= 2147483648.0f) return INT_MAX;
  if (value <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(value);
}

int Mathf::RoundToInt(float value) {
  return ToIntSaturated(Round(value));
}

int Mathf::FloorToInt(float value) {
  return ToIntSaturated(std::floor(value));
}

int Mathf::CeilToInt(float value) {
  return ToIntSaturated(std::ceil(value));
}

bool Mathf::Approximately(float a, float b) {
  // The comparison is strict, so without the absolute floor two zeros would not count as equal.
  const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
  return std::fabs(b - a) < tolerance;
}

float Mathf::Sign(float value) {
  return value >= 0.0f ? 1.0f : -1.0f;
}

float Mathf::SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed) {
  if (!(deltaTime > 0.0f)) return current;
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  // Approximates exp(-x) without calling exp; at x = 1 it gives about 0.368.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float maxChange = maxSpeed * smoothTime;
  const float change = Clamp(current - target, -maxChange, maxChange);
  // The speed limit pulls the goal closer than target when the gap exceeds maxChange. From 0 to 10
  // at rest, with smoothTime 1, deltaTime 0.5 and no limit, output is about 2.63 and velocity
  // about 7.37.
  const float goal = current - change;
  const float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  float output = goal + (change + temp) * decay;
  // The polynomial decay can step past the target on large steps; stop there instead.
  if ((target - current > 0.0f) == (output > target)) {
    output = target;
    velocity = 0.0f;
  }
  return output;
}

}  // namespace gm
