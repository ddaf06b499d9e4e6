/*
 * Turns UTF-8 text into lines and places their glyphs as quads. The pixel size is the font size
 * times the on-screen scale; layout works in those pixels, and results are divided by the scale to
 * return to local units. Layout decodes the text and breaks it using Measure. Populate moves its
 * pen by the same advances and kerning as Measure, so the two must change together or alignment
 * drifts.
 */
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

#include "platform/render/QuadBatch.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/RectTransform.h"

namespace gm {

namespace {
// Decodes UTF-8; malformed bytes become U+FFFD.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the sequence length; 0 marks a stray continuation byte or an
    // invalid lead.
    int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload bits. For C3 A9 it leaves 3, and adding the low six
    // bits of A9 gives U+00E9.
    char32_t cp = n == 1 ? c : c & (0x7F >> n);
    bool ok = true;
    for (int k = 1; k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d >> 6) != 2) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a bad sequence only the lead byte is skipped, so C3 41 yields U+FFFD and then 'A'.
    i += ok ? n : 1;
  }
  return out;
}

float PixelScaleOf(const Transform& t) {
  Vector3 s = t.lossyScale();
  // The floor keeps later divisions by the scale finite when an object is scaled to zero.
  return std::max(1e-4f, std::abs(s.y));
}
}  // namespace

std::shared_ptr<Font> Label::UsedFont() {
  if (font_) return font_;
  return bold_ ? Font::DefaultBold() : Font::Default();
}

float Label::Measure(Font& font, int px, const std::u32string& s) {
  float w = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    w += font.GetGlyph(s[i], px).advance;
    // Kerning applies between neighbours only, so nothing is added after the last character.
    if (i + 1 < s.size()) w += font.Kerning(s[i], s[i + 1], px);
  }
  return w;
}

std::vector<Label::Line> Label::Layout(Font& font, int px, float maxWidthPx) {
  std::vector<Line> lines;
  std::u32string all = Decode(text_);
  size_t start = 0;
  // The <= lets an empty tail count as a line: "a\n" gives "a" and "", and an empty text gives one
  // empty line.
  while (start <= all.size()) {
    size_t end = all.find(U'\n', start);
    if (end == std::u32string::npos) end = all.size();
    std::u32string para = all.substr(start, end - start);
    if (!wrap_ || maxWidthPx <= 0) {
      lines.push_back({para, Measure(font, px, para)});
    } else {
      // Greedy word wrap; a word longer than the line stays whole on its own line.
      std::u32string current;
      size_t i = 0;
      while (i <= para.size()) {
        size_t sp = para.find(U' ', i);
        if (sp == std::u32string::npos) sp = para.size();
        std::u32string word = para.substr(i, sp - i);
        std::u32string candidate = current.empty() ? word : current + U' ' + word;
        // The empty check lets an overlong first word in without a blank line before it. With a
        // limit of 100, "aa bb" at 90 is emitted when adding "cc" would make 130, and "cc" opens
        // the next line.
        if (!current.empty() && Measure(font, px, candidate) > maxWidthPx) {
          lines.push_back({current, Measure(font, px, current)});
          current = word;
        } else {
          current = candidate;
        }
        i = sp + 1;
      }
      lines.push_back({current, Measure(font, px, current)});
    }
    start = end + 1;
  }
  return lines;
}

float Label::preferredWidth() {
  auto font = UsedFont();
  if (!font) return 0;
  float scale = PixelScaleOf(transform());
  // A 40-unit font at scale 1.5 is laid out at 60 pixels. Populate rounds the same way, so
  // measured and drawn sizes agree for the same scale.
  int px = std::max(1, static_cast<int>(std::lround(fontSize_ * scale)));
  bool w = wrap_;
  wrap_ = false;
  float best = 0;
  for (auto& l : Layout(*font, px, 0)) best = std::max(best, l.width);
  wrap_ = w;
  return best / scale;
}

float Label::preferredHeight() {
  auto font = UsedFont();
  if (!font) return 0;
  float scale = PixelScaleOf(transform());
  int px = std::max(1, static_cast<int>(std::lround(fontSize_ * scale)));
  RectTransform* rt = rectTransform();
  // Unlike preferredWidth, this respects wrapping at the current rectangle width, so set the width
  // before asking. Without a rectangle, 0 turns wrapping off.
  float maxW = rt ? rt->rect().width * scale : 0;
  size_t n = Layout(*font, px, maxW).size();
  return static_cast<float>(n) * font->LineHeight(px) * lineSpacing_ / scale;
}

void Label::Populate(QuadBatch& out, const Matrix4& toScreen, float pixelScale, const Color& tint) {
  RectTransform* rt = rectTransform();
  auto font = UsedFont();
  if (!rt || !font || text_.empty()) return;
  float scale = std::max(1e-4f, pixelScale);
  int px = std::max(1, static_cast<int>(std::lround(fontSize_ * scale)));
  Rect r = rt->rect();
  std::vector<Line> lines = Layout(*font, px, r.width * scale);
  float lineH = font->LineHeight(px) * lineSpacing_;
  float ascender = font->Ascender(px);
  float blockH = lineH * static_cast<float>(lines.size());
  // Relies on TextAnchor listing three columns per row: MiddleRight is 5, so column 2, row 1.
  // Reordering the enum breaks this.
  int col = static_cast<int>(alignment_) % 3, row = static_cast<int>(alignment_) / 3;
  // Work in pixels from the rectangle's lower-left corner, then map back to local units.
  float rw = r.width * scale, rh = r.height * scale;
  // Top edge of the text block, measured from the bottom. For height 100 and a block of 40 it is
  // 100, 70 or 40.
  float top = row == 0 ? rh : row == 1 ? (rh + blockH) * 0.5f : blockH;
  Color c = color();
  c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
  for (size_t li = 0; li < lines.size(); ++li) {
    const Line& line = lines[li];
    // A line wider than the rectangle gets a negative start when centred or right-aligned and
    // sticks out on the left.
    float x = col == 0 ? 0 : col == 1 ? (rw - line.width) * 0.5f : rw - line.width;
    // Whole pixels keep glyphs crisp.
    float baseline = std::round(top - ascender - lineH * static_cast<float>(li));
    x = std::round(x);
    for (size_t i = 0; i < line.text.size(); ++i) {
      const Font::Glyph& g = font->GetGlyph(line.text[i], px);
      if (g.valid && g.width > 0 && g.height > 0) {
        // bearingY reaches up to the bitmap's top, so subtracting the height gives its bottom. A
        // bearing of 30 with height 38 hangs 8 pixels below the baseline.
        float gx = x + static_cast<float>(g.bearingX),
              gy = baseline + static_cast<float>(g.bearingY - g.height);
        Rect q{r.x + gx / scale, r.y + gy / scale, static_cast<float>(g.width) / scale,
               static_cast<float>(g.height) / scale};
        AddQuad(out, toScreen, q, g.uv, c, font->page(g.page));
      }
      // Glyphs without a bitmap, such as spaces, still move the pen.
      x += g.advance;
      if (i + 1 < line.text.size()) x += font->Kerning(line.text[i], line.text[i + 1], px);
    }
  }
}

}  // namespace gm
