#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Asset.h"
#include "platform/math/MathTypes.h"

namespace gm {

class Texture2D;

// A TrueType face rasterised on demand into atlas images, per pixel size. Fonts are shared by the process.
class Font : public Asset {
 public:
  struct Glyph {
    bool valid = false;
    int width = 0, height = 0;       // bitmap size in pixels
    int bearingX = 0, bearingY = 0;  // from the pen on the baseline to the bitmap's top-left
    float advance = 0;               // pixels
    int page = 0;
    Vector4 uv{0, 0, 0, 0};  // u0, v0 (bottom), u1, v1 (top)
  };

  ~Font() override;
  // Null (and an error line) when the file cannot be read as a font.
  static std::shared_ptr<Font> Load(const std::string& path);
  // DejaVu Sans (regular and bold) from the system's fonts.
  static std::shared_ptr<Font> Default();
  static std::shared_ptr<Font> DefaultBold();

  const Glyph& GetGlyph(char32_t codePoint, int pixelSize);
  float LineHeight(int pixelSize);
  float Ascender(int pixelSize);
  float Kerning(char32_t left, char32_t right, int pixelSize);
  const std::shared_ptr<Texture2D>& page(int index) const { return pages_[index]; }
  int pageCount() const { return static_cast<int>(pages_.size()); }

  static constexpr int kPageSize = 1024;

 private:
  Font() = default;
  void SetSize(int pixelSize);

  void* face_ = nullptr;  // FT_Face
  int currentSize_ = -1;
  std::unordered_map<uint64_t, Glyph> glyphs_;
  std::vector<std::shared_ptr<Texture2D>> pages_;
  int penX_ = 0, penY_ = 0, rowHeight_ = 0;  // shelf packing in the last page (rows from the top)
};

}  // namespace gm
