/*
 * Maps a tween's progress to eased progress with closed formulas and no state. Progress outside 0
 * to 1 is clamped first, so both ends are exact for every shape.
 */
#include "platform/tween/Ease.h"

#include <cmath>

namespace gm {

float Ease::Evaluate(EaseType type, float t) {
  if (t <= 0) return 0;
  // OutElastic needs this for an exact end: at t = 1 its formula gives 1 + 0.5 / 1024, about
  // 1.0005.
  if (t >= 1) return 1;
  constexpr float kBack = 1.70158f;
  switch (type) {
    case EaseType::Linear:
      return t;
    case EaseType::InQuad:
      return t * t;
    case EaseType::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case EaseType::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case EaseType::InCubic:
      return t * t * t;
    case EaseType::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case EaseType::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 1 - t;
      return 1 - 4 * u * u * u;
    }
    case EaseType::InBack:
      // Negative early on: t = 0.5 gives about -0.088, so the value first backs away from its
      // target.
      return t * t * ((kBack + 1) * t - kBack);
    case EaseType::OutBack: {
      float u = t - 1;
      return 1 + u * u * ((kBack + 1) * u + kBack);
    }
    case EaseType::OutElastic: {
      constexpr float kPeriod = 0.3f;
      return std::pow(2.0f, -10 * t) * std::sin((t - kPeriod / 4) * 6.2831853f / kPeriod) + 1;
    }
  }
  return t;
}

}  // namespace gm
