#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/MathTypes.h"
#include "platform/render/Sprite.h"

namespace gm {

// Draws a sprite as a tinted quad in the object's xy plane, blended over the scene.
class SpriteRenderer : public Component {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> s) { sprite_ = std::move(s); }
  Color color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  bool flipX() const { return flipX_; }
  void SetFlipX(bool f) { flipX_ = f; }
  bool flipY() const { return flipY_; }
  void SetFlipY(bool f) { flipY_ = f; }
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int o) { sortingOrder_ = o; }

  // The quad's corners in local space (bottom-left, bottom-right, top-right, top-left).
  void LocalCorners(Vector3 out[4]) const;

 private:
  std::shared_ptr<Sprite> sprite_;
  Color color_ = Color::White();
  bool flipX_ = false, flipY_ = false;
  int sortingOrder_ = 0;
};

}  // namespace gm
