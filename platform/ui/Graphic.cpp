/*
 * Maps a local rectangle to four screen corners and passes them to the batch with matching texture
 * coordinates.
 */
#include "platform/ui/Graphic.h"

#include "platform/render/QuadBatch.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"

namespace gm {

RectTransform* Graphic::rectTransform() const {
  return RectTransform::Of(&transform());
}

void Graphic::AddQuad(QuadBatch& out, const Matrix4& toScreen, const Rect& r, const Vector4& uv,
                      const Color& c, const std::shared_ptr<Texture>& texture) {
  // Corners go lower-left, lower-right, upper-right, upper-left; uvs must keep this order or the
  // picture twists.
  Vector2 local[4] = {
      {r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  Vector2 corners[4];
  for (int i = 0; i < 4; ++i) corners[i] = Vector2(toScreen * Vector4(local[i], 0, 1));
  Vector2 uvs[4] = {{uv.x, uv.y}, {uv.z, uv.y}, {uv.z, uv.w}, {uv.x, uv.w}};
  out.AddQuad(corners, uvs, c, texture);
}

}  // namespace gm
