/*
 * Draws the image as one quad, a trimmed quad or a fan around the centre. Populate chooses the
 * texture and its coordinates, fits the aspect ratio and mixes in the tint before it branches on
 * type and fill. The filled shapes cut position and texture coordinates by the same fractions, so
 * the picture is revealed rather than squeezed.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/render/QuadBatch.h"
#include "platform/render/Texture.h"
#include "platform/ui/RectTransform.h"

namespace gm {

void Image::Populate(QuadBatch& out, const Matrix4& toScreen, float, const Color& tint) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Rect r = rt->rect();
  // A whole texture wins over a sprite, and the coordinates below must follow the same choice.
  // With neither, tex is null and only the colour is left.
  std::shared_ptr<Texture> tex = texture_ ? texture_ : (sprite_ ? sprite_->texture() : nullptr);
  Vector4 uv = (!texture_ && sprite_) ? sprite_->uv() : Vector4(0, 0, 1, 1);
  if (preserveAspect_ && (sprite_ || texture_)) {
    float aspect = texture_ ? float(texture_->width()) / std::max(1, texture_->height())
                            : sprite_->rect().z / std::max(1.0f, sprite_->rect().w);
    float w = r.width, h = r.height;
    // A 200x100 rectangle with aspect 1 is too wide, so w becomes 100 and the picture moves 50 to
    // the right to stay centred.
    if (w / std::max(h, 1e-6f) > aspect)
      w = h * aspect;
    else
      h = w / aspect;
    r = {r.x + (r.width - w) * 0.5f, r.y + (r.height - h) * 0.5f, w, h};
  }
  Color c = color();
  c = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
  if (type_ == Type::Simple || fill_ >= 1) {
    AddQuad(out, toScreen, r, uv, c, tex);
    return;
  }
  if (fill_ <= 0) return;
  auto lerpUv = [&](float fx, float fy) {
    return Vector2(uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy);
  };
  if (method_ == FillMethod::Horizontal || method_ == FillMethod::Vertical) {
    // Origin 1 with fill 0.25 gives the range 0.75 to 1, the right or top quarter.
    float f0 = origin_ == 1 ? 1 - fill_ : 0, f1 = origin_ == 1 ? 1 : fill_;
    Rect part = r;
    Vector4 puv = uv;
    if (method_ == FillMethod::Horizontal) {
      part.x = r.x + r.width * f0;
      part.width = r.width * (f1 - f0);
      puv.x = lerpUv(f0, 0).x;
      puv.z = lerpUv(f1, 0).x;
    } else {
      part.y = r.y + r.height * f0;
      part.height = r.height * (f1 - f0);
      puv.y = lerpUv(0, f0).y;
      puv.w = lerpUv(0, f1).y;
    }
    AddQuad(out, toScreen, part, puv, c, tex);
    return;
  }
  // Radial: a fan of thin triangles (quads with two equal corners) from the centre.
  constexpr int kSteps = 96;
  // Steps follow the fill, so a slice spans at most 3.75 degrees: 0.25 gives 24 steps, and 0.01
  // still gives one.
  int steps = std::max(1, static_cast<int>(std::ceil(kSteps * fill_)));
  float sweep = fill_ * 6.2831853f;
  auto edgePoint = [&](float angle, Vector2& f) {
    // Angle from the top, clockwise; the point where that ray leaves the unit square.
    float dx = std::sin(angle), dy = std::cos(angle);
    // The larger of the two is at least about 0.707, so this never divides by zero. At 45 degrees
    // k is 0.707 and the point is the corner (1, 1).
    float k = 0.5f / std::max(std::abs(dx), std::abs(dy));
    f = Vector2(0.5f + dx * k, 0.5f + dy * k);
    return Vector2(r.x + r.width * f.x, r.y + r.height * f.y);
  };
  Vector2 centreF(0.5f, 0.5f);
  Vector2 centre(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
  for (int i = 0; i < steps; ++i) {
    float a0 = sweep * float(i) / float(steps), a1 = sweep * float(i + 1) / float(steps);
    if (!clockwise_) {
      // Negated angles mirror the sweep while it still starts at the top.
      a0 = -a0;
      a1 = -a1;
    }
    Vector2 f0, f1;
    Vector2 p0 = edgePoint(a0, f0), p1 = edgePoint(a1, f1);
    Vector2 local[4] = {centre, p0, p1, p1};
    Vector2 fs[4] = {centreF, f0, f1, f1};
    Vector2 corners[4], uvs[4];
    for (int k = 0; k < 4; ++k) {
      corners[k] = Vector2(toScreen * Vector4(local[k], 0, 1));
      uvs[k] = lerpUv(fs[k].x, fs[k].y);
    }
    out.AddQuad(corners, uvs, c, tex);
  }
}

}  // namespace gm
