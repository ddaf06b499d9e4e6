#pragma once
#include "platform/core/Component.h"

namespace gm {

// Clips everything under this rectangle to it, for drawing and for touches (scroll view viewports).
class RectMask : public Component {};

}  // namespace gm
