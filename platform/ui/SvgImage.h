#pragma once
#include <memory>
#include <string>

#include "platform/ui/Image.h"

namespace gm {

class SvgDocument;

// An image drawn from a vector picture at the pixel size its rectangle has on the screen, so icons and
// panels stay sharp at any screen scale. It renders again only when that size leaves the band of 0.8 to
// 1.25 times the last render (a scale punch does not re-render every frame).
class SvgImage : public Image {
 public:
  const std::shared_ptr<SvgDocument>& document() const { return document_; }
  void SetDocument(std::shared_ptr<SvgDocument> d);
  // The picture of an SVG file (shared by every image of that file); false when it cannot be read.
  bool SetFile(const std::string& path);
  // Pixel size of the last render (0 before the first).
  int renderedWidth() const { return renderedW_; }
  int renderedHeight() const { return renderedH_; }
  // Renders for a pixel size now (drawing does this by itself).
  void Prepare(float pixelWidth, float pixelHeight);

  void Populate(QuadBatch& out, const Matrix4& toScreen, float pixelScale, const Color& tint) override;

 private:
  std::shared_ptr<SvgDocument> document_;
  int renderedW_ = 0, renderedH_ = 0;
};

}  // namespace gm
