#pragma once
#include <memory>

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace gm {

class Texture;

// A sprite, a whole texture (a video picture, say) or a plain colour filling the rectangle. Filled images
// show only fillAmount of themselves: a horizontal or vertical share from the fill origin, or a clockwise
// (or counter-clockwise) sweep around the centre starting at the top.
class Image : public Graphic {
 public:
  enum class Type { Simple, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  // A whole texture instead of a sprite.
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  void SetTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }

  Type type() const { return type_; }
  void SetType(Type t) { type_ = t; }
  FillMethod fillMethod() const { return method_; }
  void SetFillMethod(FillMethod m) { method_ = m; }
  float fillAmount() const { return fill_; }
  void SetFillAmount(float f) { fill_ = f < 0 ? 0 : (f > 1 ? 1 : f); }
  // 0: from the left (horizontal) or bottom (vertical); 1: from the right or top.
  int fillOrigin() const { return origin_; }
  void SetFillOrigin(int o) { origin_ = o; }
  bool fillClockwise() const { return clockwise_; }
  void SetFillClockwise(bool c) { clockwise_ = c; }
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool p) { preserveAspect_ = p; }

  void Populate(QuadBatch& out, const Matrix4& toScreen, float pixelScale, const Color& tint) override;

 private:
  std::shared_ptr<Sprite> sprite_;
  std::shared_ptr<Texture> texture_;
  Type type_ = Type::Simple;
  FillMethod method_ = FillMethod::Horizontal;
  float fill_ = 1;
  int origin_ = 0;
  bool clockwise_ = true, preserveAspect_ = false;
};

}  // namespace gm
