#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/MathTypes.h"
#include "platform/render/Color32.h"
#include "platform/render/Texture.h"

namespace gm {

class RenderTexture;

enum class FilterMode { Point, Bilinear };

// An RGBA8 image kept on the CPU and uploaded to the GPU when it is drawn after a change (Apply). Rows run
// from the bottom up, as screen points do: pixel (0, 0) is the bottom-left one.
class Texture2D : public Texture {
 public:
  Texture2D(int width, int height);
  int width() const override { return width_; }
  int height() const override { return height_; }

  Color GetPixel(int x, int y) const;  // clamped to the edges
  Color32 GetPixel32(int x, int y) const;
  void SetPixel(int x, int y, const Color& c);
  void SetPixel32(int x, int y, Color32 c);
  const std::vector<Color32>& GetPixels32() const { return pixels_; }
  void SetPixels32(std::vector<Color32> pixels);
  void Fill(const Color& c);
  void Resize(int width, int height);
  // Makes pending pixel changes visible to the GPU.
  void Apply() { ++version_; }
  uint64_t version() const { return version_; }

  // Copies a block of the active render texture (RenderTexture::active) into this image at (destX, destY).
  // Without an active render texture it reads the last picture of the screen. False when nothing is read.
  bool ReadPixels(int x, int y, int width, int height, int destX, int destY);

  // The deflate level of EncodeToPNG: the fastest, as pictures are written while the game runs.
  static constexpr int PngCompressionLevel = 1;
  // PNG bytes of the image (top row first, as PNG wants), encoded in one pass. Empty on failure.
  std::vector<uint8_t> EncodeToPNG() const;
  // The straightforward form kept for comparison: the simplified API at its default level, run once to
  // learn the size and again to write.
  std::vector<uint8_t> EncodeToPNGStraightforward() const;
  bool SaveToPNG(const std::string& path) const;
  // JPEG bytes of the image (alpha dropped), quality 1..100. Empty on failure.
  std::vector<uint8_t> EncodeToJPG(int quality = 90) const;
  // Replaces size and pixels from PNG or JPEG bytes; false (image unchanged) when the data is neither.
  bool LoadImage(const std::vector<uint8_t>& png);
  bool LoadImage(const uint8_t* data, size_t size);
  // Null when the file is missing or not a readable PNG or JPEG.
  static std::shared_ptr<Texture2D> FromPNGFile(const std::string& path);

  FilterMode filterMode() const { return filter_; }
  void SetFilterMode(FilterMode f) { filter_ = f; }

  // A shared 1x1 opaque white image.
  static const std::shared_ptr<Texture2D>& white();

 private:
  int width_, height_;
  std::vector<Color32> pixels_;
  FilterMode filter_ = FilterMode::Bilinear;
  uint64_t version_ = 1;
};

}  // namespace gm
