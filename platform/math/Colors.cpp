/*
 * Works on colours as plain float channels: blending, hue conversion, gamma curves and hex text.
 * Values outside 0..1 pass through the arithmetic and gamma functions, while Lerp clamps its
 * weight and ToHex its channels. The gamma conversions leave alpha alone, but both Multiply forms
 * scale it too.
 */
#include "platform/math/Colors.h"

#include <algorithm>
#include <cmath>

#include "platform/math/Mathf.h"

namespace gm {

Color Colors::Lerp(const Color& a, const Color& b, float t) {
  return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

// A weight outside 0..1 extrapolates: from 0.2 to 0.6 with t = 2 gives 1.0.
Color Colors::LerpUnclamped(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Colors::Multiply(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

Color Colors::Multiply(const Color& c, float factor) {
  return {c.r * factor, c.g * factor, c.b * factor, c.a * factor};
}

void Colors::RGBToHSV(const Color& rgb, float& h, float& s, float& v) {
  const float max = std::max({rgb.r, rgb.g, rgb.b});
  const float min = std::min({rgb.r, rgb.g, rgb.b});
  const float range = max - min;
  v = max;
  s = max > 0.0f ? range / max : 0.0f;
  // Greys have no hue, and returning here also avoids dividing by a zero range.
  if (range <= 0.0f) {
    h = 0.0f;
    return;
  }
  float sector;  // 0..6
  if (max == rgb.r) {
    // Negative when blue exceeds green, on the magenta side of red: (1, 0, 0.5) gives -0.5, which
    // wraps to 5.5 and a hue of about 0.917.
    sector = (rgb.g - rgb.b) / range;
    if (sector < 0.0f) sector += 6.0f;
  } else if (max == rgb.g) {
    sector = 2.0f + (rgb.b - rgb.r) / range;
  } else {
    sector = 4.0f + (rgb.r - rgb.g) / range;
  }
  h = sector / 6.0f;
  // A tiny negative sector plus 6 can round to exactly 6, so hue 1 is folded back to 0.
  if (h >= 1.0f) h -= 1.0f;
}

Color Colors::HSVToRGB(float h, float s, float v, bool hdr) {
  s = Mathf::Clamp01(s);
  if (!hdr) v = Mathf::Clamp01(v);
  const float sector = Mathf::Repeat(h, 1.0f) * 6.0f;  // 0..6
  // Each channel ramps by its distance to its own hue centre (r at 0, g at 2, b at 4 sectors).
  auto channel = [&](float offset) {
    const float k = Mathf::Repeat(sector + offset, 6.0f);
    // The ramp is 0 where the channel is at full v and 1 where it falls to v * (1 - s). For pure
    // green, sector 2, red has k = 1 and ramp 1, green k = 5 and ramp 0, blue k = 3 and ramp 1.
    const float ramp = Mathf::Clamp01(std::min(k, 4.0f - k));
    return v * (1.0f - s * ramp);
  };
  return {channel(5.0f), channel(3.0f), channel(1.0f), 1.0f};
}

float Colors::GammaToLinear(float channel) {
  // Near black the curve is a straight line, which also keeps negative input away from pow. The
  // two thresholds match: 0.04045 / 12.92 is about 0.0031308, where LinearToGamma switches, so
  // change them together.
  if (channel <= 0.04045f) return channel / 12.92f;
  return std::pow((channel + 0.055f) / 1.055f, 2.4f);
}

float Colors::LinearToGamma(float channel) {
  if (channel <= 0.0031308f) return channel * 12.92f;
  return 1.055f * std::pow(channel, 1.0f / 2.4f) - 0.055f;
}

Color Colors::ToLinear(const Color& gamma) {
  return {GammaToLinear(gamma.r), GammaToLinear(gamma.g), GammaToLinear(gamma.b), gamma.a};
}

Color Colors::ToGamma(const Color& linear) {
  return {LinearToGamma(linear.r), LinearToGamma(linear.g), LinearToGamma(linear.b), linear.a};
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<Color> Colors::FromHex(std::string_view text) {
  if (text.size() != 7 && text.size() != 9) return std::nullopt;
  if (text[0] != '#') return std::nullopt;
  // Alpha stays 1 when the text has only six digits.
  float channels[4] = {0, 0, 0, 1};
  const size_t count = (text.size() - 1) / 2;
  for (size_t i = 0; i < count; ++i) {
    const int hi = HexDigit(text[1 + 2 * i]);
    const int lo = HexDigit(text[2 + 2 * i]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // The digits "80" give 8 * 16 + 0 = 128, and 128 / 255 is about 0.502.
    channels[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color(channels[0], channels[1], channels[2], channels[3]);
}

std::string Colors::ToHex(const Color& c, bool withAlpha) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "#";
  auto put = [&](float channel) {
    // Clamping first keeps the value in 0..255 and both digit indexes within the table. A channel
    // of 0.2 becomes 51, which is 3 * 16 + 3 and prints as "33".
    const int byte = Mathf::RoundToInt(Mathf::Clamp01(channel) * 255.0f);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  };
  put(c.r);
  put(c.g);
  put(c.b);
  if (withAlpha) put(c.a);
  return out;
}

}  // namespace gm
