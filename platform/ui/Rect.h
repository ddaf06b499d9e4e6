/*
 * Holds a rectangle as corner plus size and works out its other points on demand, for layout,
 * clipping and hit tests.
 */
#pragma once
#include "platform/math/MathTypes.h"

namespace gm {

// An axis-aligned rectangle: x, y is the lower-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  Vector2 min() const { return {x, y}; }
  Vector2 max() const { return {x + width, y + height}; }
  Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vector2 size() const { return {width, height}; }
  bool Contains(Vector2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
  Rect Intersect(const Rect& o) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

inline Rect Rect::Intersect(const Rect& o) const {
  float x0 = x > o.x ? x : o.x, y0 = y > o.y ? y : o.y;
  float x1 = (x + width) < (o.x + o.width) ? x + width : o.x + o.width;
  float y1 = (y + height) < (o.y + o.height) ? y + height : o.y + o.height;
  return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}

}  // namespace gm
