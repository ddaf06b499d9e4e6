/*
 * Keeps a texture of a vector picture suited to the size it is drawn at. Populate calls Prepare
 * before the base class draws; Prepare first gets the document from the generator, if there is
 * one, then renders it when the texture no longer fits. Changing the document drops the texture
 * and the recorded size, which forces a new render.
 */
#include "platform/ui/SvgImage.h"

#include <cmath>

#include "platform/render/SvgDocument.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/RectTransform.h"

namespace gm {

void SvgImage::SetDocument(std::shared_ptr<SvgDocument> d) {
  document_ = std::move(d);
  renderedW_ = renderedH_ = 0;
  SetTexture(nullptr);
}

bool SvgImage::SetFile(const std::string& path) {
  // A generator left in place could replace the file's picture at the next Prepare.
  generator_ = nullptr;
  auto d = SvgDocument::Shared(path);
  SetDocument(d);
  return d != nullptr;
}

void SvgImage::SetGenerator(Generator g) {
  generator_ = std::move(g);
  generatedFor_ = {-1, -1};
  SetDocument(nullptr);
}

void SvgImage::Prepare(Vector2 size, float pixelScale) {
  if (size.x <= 0 || size.y <= 0) return;
  if (generator_ &&
      (std::abs(size.x - generatedFor_.x) > 0.5f || std::abs(size.y - generatedFor_.y) > 0.5f)) {
    // Stored before the call, so a generator that returns null is not asked again until the size
    // changes.
    generatedFor_ = size;
    SetDocument(generator_(size));
  }
  if (!document_) return;
  int w = static_cast<int>(std::lround(size.x * pixelScale)),
      h = static_cast<int>(std::lround(size.y * pixelScale));
  if (w < 1 || h < 1) return;
  auto near = [](int have, int want) {
    return static_cast<float>(want) >= 0.8f * static_cast<float>(have) &&
           static_cast<float>(want) <= 1.25f * static_cast<float>(have);
  };
  if (texture() && renderedW_ > 0 && near(renderedW_, w) && near(renderedH_, h)) return;
  // When rendering fails, the recorded size stays as it was and the next Prepare tries again.
  if (auto t = document_->Render(w, h)) {
    SetTexture(t);
    renderedW_ = w;
    renderedH_ = h;
  }
}

void SvgImage::Populate(QuadBatch& out, const Matrix4& toScreen, float pixelScale, const Color& tint) {
  if (RectTransform* rt = rectTransform()) Prepare(rt->rect().size(), pixelScale);
  Image::Populate(out, toScreen, pixelScale, tint);
}

}  // namespace gm
