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
  auto d = SvgDocument::Shared(path);
  SetDocument(d);
  return d != nullptr;
}

void SvgImage::Prepare(float pixelWidth, float pixelHeight) {
  if (!document_) return;
  int w = static_cast<int>(std::lround(pixelWidth)), h = static_cast<int>(std::lround(pixelHeight));
  if (w < 1 || h < 1) return;
  auto within = [](int have, int want) {
    return have > 0 && static_cast<float>(want) >= 0.8f * static_cast<float>(have) &&
           static_cast<float>(want) <= 1.25f * static_cast<float>(have);
  };
  // Keep the render while the size stays near it, unless the shape (aspect) changed.
  bool sameShape = renderedW_ > 0 && std::abs(static_cast<float>(w) / static_cast<float>(h) -
                                              static_cast<float>(renderedW_) / static_cast<float>(renderedH_)) <
                                         0.02f;
  if (texture() && sameShape && within(renderedW_, w) && within(renderedH_, h)) return;
  if (auto t = document_->Render(w, h)) {
    SetTexture(t);
    renderedW_ = w;
    renderedH_ = h;
  }
}

void SvgImage::Populate(QuadBatch& out, const Matrix4& toScreen, float pixelScale, const Color& tint) {
  if (RectTransform* rt = rectTransform()) {
    Rect r = rt->rect();
    Prepare(r.width * pixelScale, r.height * pixelScale);
  }
  Image::Populate(out, toScreen, pixelScale, tint);
}

}  // namespace gm
