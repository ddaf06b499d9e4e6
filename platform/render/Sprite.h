#pragma once
#include <memory>

#include "platform/core/Asset.h"
#include "platform/math/MathTypes.h"
#include "platform/render/Texture.h"

namespace gm {

// A rectangle of a texture (in pixels, origin bottom left) with a pivot, drawn by sprite renderers and
// interface images. Without a texture it stands for a plain white rectangle.
class Sprite : public Asset {
 public:
  Sprite() = default;
  Sprite(std::shared_ptr<Texture> texture, Vector4 rect, Vector2 pivot = {0.5f, 0.5f},
         float pixelsPerUnit = 100)
      : texture_(std::move(texture)), rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit) {}
  // The whole texture.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, float pixelsPerUnit = 100) {
    Vector4 r(0, 0, texture ? float(texture->width()) : 1.0f, texture ? float(texture->height()) : 1.0f);
    return std::make_shared<Sprite>(std::move(texture), r, Vector2(0.5f, 0.5f), pixelsPerUnit);
  }

  const std::shared_ptr<Texture>& texture() const { return texture_; }
  Vector4 rect() const { return rect_; }  // x, y, width, height
  Vector2 pivot() const { return pivot_; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Texture coordinates of the rectangle: u0, v0, u1, v1.
  Vector4 uv() const {
    if (!texture_) return {0, 0, 1, 1};
    float w = float(texture_->width()), h = float(texture_->height());
    return {rect_.x / w, rect_.y / h, (rect_.x + rect_.z) / w, (rect_.y + rect_.w) / h};
  }
  // World size when drawn by a sprite renderer.
  Vector2 size() const { return Vector2(rect_.z, rect_.w) / (pixelsPerUnit_ > 0 ? pixelsPerUnit_ : 100.0f); }

 private:
  std::shared_ptr<Texture> texture_;
  Vector4 rect_{0, 0, 1, 1};
  Vector2 pivot_{0.5f, 0.5f};
  float pixelsPerUnit_ = 100;
};

}  // namespace gm
