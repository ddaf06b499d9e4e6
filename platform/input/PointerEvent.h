#pragma once
#include "platform/math/MathTypes.h"

namespace gm {

enum class TouchPhase { None, Began, Moved, Stationary, Ended, Canceled };

// One change of the pointer, in screen pixels with the origin at the bottom left.
struct PointerEvent {
  enum class Kind { Down, Move, Up };
  Kind kind;
  Vector2 position;
};

}  // namespace gm
