#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Image.h"

namespace gm {

class SvgDocument;

// An image drawn from a vector picture at the pixel size its rectangle has on the screen, so icons and
// panels stay sharp at any screen scale. It renders again only when that size leaves the band of 0.8 to
// 1.25 times the last render (a scale punch does not re-render every frame). A picture that depends on
// the rectangle's shape (a rounded panel) comes from a generator called with the rectangle's size.
class SvgImage : public Image {
 public:
  using Generator = std::function<std::shared_ptr<SvgDocument>(Vector2 size)>;

  const std::shared_ptr<SvgDocument>& document() const { return document_; }
  void SetDocument(std::shared_ptr<SvgDocument> d);
  // The picture of an SVG file (shared by every image of that file); false when it cannot be read.
  bool SetFile(const std::string& path);
  // The picture made for the rectangle's size (in its own units), made again when that size changes.
  void SetGenerator(Generator g);
  // Pixel size of the last render (0 before the first).
  int renderedWidth() const { return renderedW_; }
  int renderedHeight() const { return renderedH_; }
  // Renders for a rectangle of this size at this many pixels per unit (drawing does this by itself).
  void Prepare(Vector2 size, float pixelScale);

  void Populate(QuadBatch& out, const Matrix4& toScreen, float pixelScale, const Color& tint) override;

 private:
  std::shared_ptr<SvgDocument> document_;
  Generator generator_;
  Vector2 generatedFor_{-1, -1};
  int renderedW_ = 0, renderedH_ = 0;
};

}  // namespace gm
