#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/render/Color32.h"

namespace gm {

// JPEG through libjpeg. Pixels are RGBA8 rows from the bottom up, as Texture2D keeps them.
class JpegCodec {
 public:
  // True for data that starts with the JPEG start-of-image marker.
  static bool LooksLikeJpeg(const uint8_t* data, size_t size);
  // False (outputs untouched) for data libjpeg cannot read or an image above 16384 pixels a side.
  static bool Decode(const uint8_t* data, size_t size, int& width, int& height, std::vector<Color32>& pixels);
  // Alpha is dropped (JPEG has none). Empty on failure.
  static std::vector<uint8_t> Encode(int width, int height, const std::vector<Color32>& pixels, int quality);
};

}  // namespace gm
