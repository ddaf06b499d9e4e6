/*
 * Checks hex parsing and printing, HSV and gamma conversion, and blending of colours. Channels are
 * floats where 1 is full strength, and some operations clamp them while others let them run past
 * 1, so the tests pin down which is which. Conversions with an inverse are also run both ways.
 */
#include "platform/math/Colors.h"

#include <gtest/gtest.h>

namespace gm {
namespace {

void ExpectNear(const Color& a, const Color& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.r, b.r, tolerance);
  EXPECT_NEAR(a.g, b.g, tolerance);
  EXPECT_NEAR(a.b, b.b, tolerance);
  EXPECT_NEAR(a.a, b.a, tolerance);
}

TEST(Colors, FromHexAcceptsSixOrEightDigits) {
  const auto orange = Colors::FromHex("#FF8000");
  ASSERT_TRUE(orange.has_value());
  // Hex 80 is 128 of 255, and a missing alpha pair means opaque.
  ExpectNear(*orange, Color(1, 128 / 255.0f, 0, 1));
  const auto translucent = Colors::FromHex("#ff800040");
  ASSERT_TRUE(translucent.has_value());
  ExpectNear(*translucent, Color(1, 128 / 255.0f, 0, 64 / 255.0f));

  // The strings cover a missing hash, wrong digit counts, non-hex letters and a trailing space.
  for (const char* bad : {"FF8000", "#FF80", "#GG0000", "", "#", "#FF80001", "#FF8000 ", "#FF8000FF00"})
    EXPECT_FALSE(Colors::FromHex(bad).has_value()) << bad;

  EXPECT_EQ(Colors::ToHex(*Colors::FromHex("#1A2B3C4D"), true), "#1A2B3C4D");
  // Channels are clamped before printing, so 2 becomes FF and -1 becomes 00; 0.5 * 255 = 127.5
  // rounds up to 80. Alpha is left out unless asked for.
  EXPECT_EQ(Colors::ToHex(Color(2, -1, 0.5f)), "#FF0080");
}

TEST(Colors, HsvConversions) {
  struct Case {
    Color rgb;
    float h, s, v;
  };
  // Hue is a fraction of a full turn. In the last row the maximum is green, so hue is (2 + (0.3 -
  // 0.2) / 0.2) / 6 = 5/12 and saturation is 0.2 / 0.4. Grey has no hue and reports 0.
  const Case cases[] = {{{1, 0, 0}, 0, 1, 1},
                        {{0, 1, 0}, 1 / 3.0f, 1, 1},
                        {{0, 0, 1}, 2 / 3.0f, 1, 1},
                        {{0.5f, 0.5f, 0.5f}, 0, 0, 0.5f},
                        {{1, 0, 0.5f}, 11 / 12.0f, 1, 1},
                        {{0.2f, 0.4f, 0.3f}, 5 / 12.0f, 0.5f, 0.4f}};
  for (const Case& c : cases) {
    float h, s, v;
    Colors::RGBToHSV(c.rgb, h, s, v);
    EXPECT_NEAR(h, c.h, 1e-5f);
    EXPECT_NEAR(s, c.s, 1e-5f);
    EXPECT_NEAR(v, c.v, 1e-5f);
    ExpectNear(Colors::HSVToRGB(c.h, c.s, c.v), c.rgb);
  }
  ExpectNear(Colors::HSVToRGB(1.0f, 1, 1), Color(1, 0, 0));  // hue wraps
  ExpectNear(Colors::HSVToRGB(0, 0, 3.0f), Color(1, 1, 1));  // v clamped unless hdr
  ExpectNear(Colors::HSVToRGB(0, 0, 3.0f, true), Color(3, 3, 3));
}

TEST(Colors, GammaAndLinear) {
  EXPECT_NEAR(Colors::GammaToLinear(0.5f), 0.214041f, 1e-5f);
  // Near black the sRGB curve is a straight line, so this value is simply divided by 12.92.
  EXPECT_NEAR(Colors::GammaToLinear(0.02f), 0.02f / 12.92f, 1e-7f);
  EXPECT_NEAR(Colors::LinearToGamma(0.214041f), 0.5f, 1e-5f);
  const Color c(0.1f, 0.5f, 0.9f, 0.3f);
  ExpectNear(Colors::ToGamma(Colors::ToLinear(c)), c);
  // Alpha is not a light intensity and passes through unchanged.
  EXPECT_EQ(Colors::ToLinear(c).a, 0.3f);
}

TEST(Colors, LerpMultiplyVector) {
  const Color a(0, 0, 0, 0), b(1, 0.5f, 0.25f, 1);
  ExpectNear(Colors::Lerp(a, b, 0.5f), Color(0.5f, 0.25f, 0.125f, 0.5f));
  // The factor is clamped to 1, while the unclamped version extrapolates to twice b.
  ExpectNear(Colors::Lerp(a, b, 2.0f), b);
  ExpectNear(Colors::LerpUnclamped(a, b, 2.0f), Color(2, 1, 0.5f, 2));
  ExpectNear(Colors::Multiply(b, Color(0.5f, 2, 4, 0.5f)), Color(0.5f, 1, 1, 0.5f));
  // Scaling by a number applies to alpha as well and does not clamp.
  ExpectNear(Colors::Multiply(b, 2.0f), Color(2, 1, 0.5f, 2));
  EXPECT_EQ(Colors::FromVector4(Colors::ToVector4(b)), b);
  EXPECT_EQ(Colors::ToVector4(b).w, 1.0f);
}

}  // namespace
}  // namespace gm
