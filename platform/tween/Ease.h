#pragma once

namespace gm {

// Shapes of a tween's progress: each maps 0..1 to 0..1 (Back and Elastic overshoot on the way).
enum class EaseType {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  OutElastic
};

class Ease {
 public:
  static float Evaluate(EaseType type, float t);
};

}  // namespace gm
