/*
 * Places a sprite's quad so that its pivot falls on the local origin; flipping is not applied
 * here.
 */
#include "platform/render/SpriteRenderer.h"

namespace gm {

void SpriteRenderer::LocalCorners(Vector3 out[4]) const {
  Vector2 size = sprite_ ? sprite_->size() : Vector2(1, 1);
  Vector2 pivot = sprite_ ? sprite_->pivot() : Vector2(0.5f, 0.5f);
  // Size 2 x 1 with pivot (0.5, 0) spans x from -1 to 1 and y from 0 to 1.
  float x0 = -pivot.x * size.x, y0 = -pivot.y * size.y;
  float x1 = x0 + size.x, y1 = y0 + size.y;
  out[0] = {x0, y0, 0};
  out[1] = {x1, y0, 0};
  out[2] = {x1, y1, 0};
  out[3] = {x0, y1, 0};
}

}  // namespace gm
