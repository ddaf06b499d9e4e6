/*
 * Renders glyphs with FreeType on first request and packs them into shared atlas pages. GetGlyph
 * looks in glyphs_ first; on a miss it renders the character, copies its coverage into the last
 * page and stores the metrics and texture coordinates. All sizes share one FreeType face, so the
 * size must be set through SetSize before metrics are read or a glyph is rendered.
 */
#include "platform/ui/Font.h"

#include <algorithm>
#include <mutex>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/core/Console.h"
#include "platform/render/Texture2D.h"

namespace gm {

namespace {
FT_Library Library() {
  // Initialised once per process. A failed start is remembered as null, so every later Load
  // returns null too.
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) {
      Console::Error("Font: FreeType does not start");
      return static_cast<FT_Library>(nullptr);
    }
    return l;
  }();
  return lib;
}
constexpr const char* kRegular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}  // namespace

Font::~Font() {
  if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
  FT_Library lib = Library();
  if (!lib) return nullptr;
  FT_Face face = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) {
    Console::Error("Font: cannot load " + path + " (install fonts-dejavu-core)");
    return nullptr;
  }
  // The constructor is private, so make_shared cannot be used here.
  auto f = std::shared_ptr<Font>(new Font());
  f->face_ = face;
  f->SetName(path);
  return f;
}

std::shared_ptr<Font> Font::Default() {
  // The first result is kept even when it is null, so callers must check it.
  static std::shared_ptr<Font> f = Load(kRegular);
  return f;
}

std::shared_ptr<Font> Font::DefaultBold() {
  static std::shared_ptr<Font> f = [] {
    auto b = Load(kBold);
    return b ? b : Default();
  }();
  return f;
}

void Font::SetSize(int pixelSize) {
  // currentSize_ starts at -1, so the first real size reaches FreeType.
  if (pixelSize == currentSize_) return;
  FT_Set_Pixel_Sizes(static_cast<FT_Face>(face_), 0, static_cast<FT_UInt>(pixelSize));
  currentSize_ = pixelSize;
}

float Font::LineHeight(int pixelSize) {
  SetSize(pixelSize);
  // FreeType metrics are in 1/64 pixel: 3008 means 47 pixels.
  return static_cast<float>(static_cast<FT_Face>(face_)->size->metrics.height) / 64.0f;
}

float Font::Ascender(int pixelSize) {
  SetSize(pixelSize);
  return static_cast<float>(static_cast<FT_Face>(face_)->size->metrics.ascender) / 64.0f;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) {
  auto face = static_cast<FT_Face>(face_);
  if (!FT_HAS_KERNING(face)) return 0;
  SetSize(pixelSize);
  FT_Vector k{};
  FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &k);
  return static_cast<float>(k.x) / 64.0f;
}

const Font::Glyph& Font::GetGlyph(char32_t cp, int pixelSize) {
  // Clamped before the key is built, so sizes 600 and 512 share one entry.
  pixelSize = std::clamp(pixelSize, 1, 512);
  uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | cp;
  auto it = glyphs_.find(key);
  if (it != glyphs_.end()) return it->second;
  // Inserted before loading, so a failed character is cached as invalid and not tried again.
  // References to unordered_map elements survive later inserts.
  Glyph& g = glyphs_[key];
  auto face = static_cast<FT_Face>(face_);
  SetSize(pixelSize);
  if (FT_Load_Char(face, cp, FT_LOAD_RENDER) != 0) return g;
  FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  g.valid = true;
  g.width = static_cast<int>(bm.width);
  g.height = static_cast<int>(bm.rows);
  g.bearingX = slot->bitmap_left;
  g.bearingY = slot->bitmap_top;
  g.advance = static_cast<float>(slot->advance.x) / 64.0f;
  // A blank such as a space is valid and has an advance, but takes no atlas room.
  if (g.width == 0 || g.height == 0) return g;
  // Shelf packing with a pixel of padding.
  if (pages_.empty() || penX_ + g.width + 1 > kPageSize) {
    penX_ = 1;
    penY_ += rowHeight_ + 1;
    rowHeight_ = 0;
  }
  // Full pages stay in pages_, because cached glyphs refer to them by index.
  if (pages_.empty() || penY_ + g.height + 1 > kPageSize) {
    auto page = std::make_shared<Texture2D>(kPageSize, kPageSize);
    page->Fill(Color(1, 1, 1, 0));
    pages_.push_back(page);
    penX_ = 1;
    penY_ = 1;
    rowHeight_ = 0;
  }
  Texture2D& page = *pages_.back();
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) {
      uint8_t a = bm.buffer[y * bm.pitch + x];
      // Bitmap rows run top-down; the atlas keeps rows bottom-up.
      page.SetPixel32(penX_ + x, kPageSize - 1 - (penY_ + y), Color32{255, 255, 255, a});
    }
  page.Apply();
  g.page = static_cast<int>(pages_.size()) - 1;
  float u0 = float(penX_) / kPageSize, u1 = float(penX_ + g.width) / kPageSize;
  // V grows upwards: with penY_ 1 and height 30, the glyph spans 993/1024 to 1023/1024.
  float vTop = float(kPageSize - penY_) / kPageSize,
        vBottom = float(kPageSize - penY_ - g.height) / kPageSize;
  g.uv = {u0, vBottom, u1, vTop};
  penX_ += g.width + 1;
  rowHeight_ = std::max(rowHeight_, g.height);
  return g;
}

}  // namespace gm
