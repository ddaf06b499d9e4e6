/*
 * Stores a pixel as four 8-bit channels and converts it to float colour by dividing by 255.
 */
#pragma once
#include <cstdint>

#include "platform/math/MathTypes.h"

namespace gm {

// An 8-bit RGBA pixel.
struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  friend constexpr bool operator==(const Color32&, const Color32&) = default;
  static Color32 From(const Color& c);
  Color ToColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

}  // namespace gm
