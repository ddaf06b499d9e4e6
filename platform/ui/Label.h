#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Graphic.h"

namespace gm {

class Font;

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// A text label (UTF-8) in its rectangle: lines break at '\n' and, when wrapping, between words that do not
// fit. The font size is in canvas units; glyphs are rasterised at the size they have on the screen.
class Label : public Graphic {
 public:
  const std::string& text() const { return text_; }
  void SetText(std::string t) { text_ = std::move(t); }
  float fontSize() const { return fontSize_; }
  void SetFontSize(float s) { fontSize_ = s > 1 ? s : 1; }
  TextAnchor alignment() const { return alignment_; }
  void SetAlignment(TextAnchor a) { alignment_ = a; }
  bool wrap() const { return wrap_; }
  void SetWrap(bool w) { wrap_ = w; }
  float lineSpacing() const { return lineSpacing_; }
  void SetLineSpacing(float s) { lineSpacing_ = s; }
  bool bold() const { return bold_; }
  void SetBold(bool b) { bold_ = b; }
  const std::shared_ptr<Font>& font() const { return font_; }
  void SetFont(std::shared_ptr<Font> f) { font_ = std::move(f); }

  // Size of the text without wrapping, in canvas units.
  float preferredWidth();
  float preferredHeight();

  void Populate(QuadBatch& out, const Matrix4& toScreen, float pixelScale, const Color& tint) override;

 private:
  struct Line {
    std::u32string text;
    float width = 0;  // pixels
  };
  std::shared_ptr<Font> UsedFont();
  std::vector<Line> Layout(Font& font, int px, float maxWidthPx);
  float Measure(Font& font, int px, const std::u32string& s);

  std::string text_;
  float fontSize_ = 40;
  TextAnchor alignment_ = TextAnchor::MiddleCenter;
  bool wrap_ = true, bold_ = false;
  float lineSpacing_ = 1;
  std::shared_ptr<Font> font_;
};

}  // namespace gm
