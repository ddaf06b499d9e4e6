/*
 * Encodes small images to JPEG and loads them back through Texture2D::LoadImage, the same call
 * that takes PNG data. Valid data must replace the image's size and pixels, and broken data must
 * be refused.
 */
#include "platform/render/JpegCodec.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/render/Texture2D.h"

namespace gm {
namespace {

TEST(JpegCodecTest, RoundTripKeepsSizeColoursAndOrientation) {
  Engine engine;
  Texture2D image(16, 8);
  image.Fill(Color{0, 0, 1, 1});
  for (int x = 0; x < 16; ++x)
    for (int y = 0; y < 4; ++y) image.SetPixel(x, y, Color{1, 0, 0, 1});  // bottom half red
  std::vector<uint8_t> jpeg = image.EncodeToJPG(95);
  ASSERT_TRUE(JpegCodec::LooksLikeJpeg(jpeg.data(), jpeg.size()));
  Texture2D back(1, 1);
  ASSERT_TRUE(back.LoadImage(jpeg));
  EXPECT_EQ(back.width(), 16);
  EXPECT_EQ(back.height(), 8);
  // JPEG is lossy, hence the tolerance of 0.08, about 20 of 255 levels. Rows 0 and 7 lie farthest
  // from the colour edge between rows 3 and 4.
  EXPECT_NEAR(back.GetPixel(8, 0).r, 1.0f, 0.08f);
  EXPECT_NEAR(back.GetPixel(8, 0).b, 0.0f, 0.08f);
  EXPECT_NEAR(back.GetPixel(8, 7).b, 1.0f, 0.08f);
  // JPEG carries no alpha, so loading has to fill in opaque.
  EXPECT_EQ(back.GetPixel32(8, 7).a, 255);
}

TEST(JpegCodecTest, BrokenDataLeavesTheImageAsItWas) {
  Engine engine;
  Texture2D source(8, 8);
  source.Fill(Color{0, 1, 0, 1});
  std::vector<uint8_t> jpeg = source.EncodeToJPG();
  std::vector<std::vector<uint8_t>> broken = {
      {0xFF, 0xD8, 0xFF},                                     // a marker and nothing else
      std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20),  // cut inside the header
      {0x00, 0x01, 0x02, 0x03},
      {},
  };
  for (const auto& bytes : broken) {
    // 3x2 differs from the 8x8 source, so a size taken from rejected data would show.
    Texture2D image(3, 2);
    EXPECT_FALSE(image.LoadImage(bytes.data(), bytes.size())) << bytes.size();
    EXPECT_EQ(image.width(), 3);
    EXPECT_EQ(image.height(), 2);
  }
}

}  // namespace
}  // namespace gm
