#pragma once
#include <limits>

namespace gm {

// Scalar helpers with the engine's conventions: Lerp clamps t, angles are degrees, RoundToInt sends halves
// to the even neighbour, and conversions to int saturate (NaN gives 0) instead of being undefined.
class Mathf {
 public:
  static constexpr float PI = 3.14159265358979323846f;
  static constexpr float Deg2Rad = PI / 180.0f;
  static constexpr float Rad2Deg = 180.0f / PI;
  // Smallest positive float; used as the absolute floor of Approximately.
  static constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
  static constexpr float Infinity = std::numeric_limits<float>::infinity();

  static float Clamp(float value, float min, float max);
  static int Clamp(int value, int min, int max);
  static float Clamp01(float value);

  static float Lerp(float a, float b, float t);  // t clamped to [0, 1]
  static float LerpUnclamped(float a, float b, float t);
  static float InverseLerp(float a, float b, float value);  // clamped; 0 when a == b
  // Hermite-smoothed interpolation from `from` to `to` (t clamped).
  static float SmoothStep(float from, float to, float t);

  // Moves by at most maxDelta and never past target. A negative maxDelta moves away.
  static float MoveTowards(float current, float target, float maxDelta);
  // Like MoveTowards, but takes the short way around 360 degrees.
  static float MoveTowardsAngle(float current, float target, float maxDelta);
  // Shortest signed difference target - current, in (-180, 180].
  static float DeltaAngle(float current, float target);
  // Lerp along the short way around (t clamped).
  static float LerpAngle(float a, float b, float t);

  // t - floor(t / length) * length, kept in [0, length]; 0 when length <= 0.
  static float Repeat(float t, float length);
  // Goes 0 -> length -> 0 as t grows by 2 * length; 0 when length <= 0.
  static float PingPong(float t, float length);

  static float Round(float value);  // halves to even
  static int RoundToInt(float value);
  static int FloorToInt(float value);
  static int CeilToInt(float value);

  // Equal within a relative tolerance (1e-6 of the larger magnitude), with a tiny absolute floor.
  static bool Approximately(float a, float b);
  static float Sign(float value);  // 1 for zero and positive values, -1 otherwise

  // Critically damped spring towards target; velocity carries state between calls. Never overshoots.
  static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                          float maxSpeed = Infinity);

  // Saturating float -> int conversion (NaN gives 0).
  static int ToIntSaturated(float value);
};

}  // namespace gm
