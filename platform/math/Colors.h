#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/math/MathTypes.h"

namespace gm {

// Colour helpers. Hue, saturation and value are fractions 0..1 (hue 0 and 1 are both red).
class Colors {
 public:
  static Color Lerp(const Color& a, const Color& b, float t);  // t clamped
  static Color LerpUnclamped(const Color& a, const Color& b, float t);
  static Color Multiply(const Color& a, const Color& b);  // channel-wise, alpha included
  static Color Multiply(const Color& c, float factor);    // every channel, alpha included

  static void RGBToHSV(const Color& rgb, float& h, float& s, float& v);
  // Alpha is 1. Without hdr, v is clamped to 0..1.
  static Color HSVToRGB(float h, float s, float v, bool hdr = false);

  // sRGB transfer curve per channel; alpha is left alone.
  static float GammaToLinear(float channel);
  static float LinearToGamma(float channel);
  static Color ToLinear(const Color& gamma);
  static Color ToGamma(const Color& linear);

  static Vector4 ToVector4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
  static Color FromVector4(const Vector4& v) { return {v.x, v.y, v.z, v.w}; }

  // "#RRGGBB" (alpha 1) or "#RRGGBBAA", hex digits of either case; channels are value / 255 as written.
  // Anything else gives nullopt.
  static std::optional<Color> FromHex(std::string_view text);
  // "#RRGGBB" or "#RRGGBBAA" in upper case, channels clamped to 0..1 and rounded.
  static std::string ToHex(const Color& c, bool withAlpha = false);
};

}  // namespace gm
