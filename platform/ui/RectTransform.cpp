/*
 * Turns anchors, pivot, anchored position and size delta into local positions, parents before
 * children. Setters first call Sync, which folds a move made through the Transform API into the
 * anchored position, then change their fields and call Refresh, which runs Place down the subtree.
 * Place records the position, reference and parent rectangle it used: Sync relies on the first
 * two, and the pass skips children by the third. Sizes are not stored but computed up the parent
 * chain on request.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace gm {

RectTransform& RectTransform::Create(std::string name, Transform* parent) {
  SceneObject* o = SceneObject::Create(std::move(name), parent);
  if (parent) o->SetLayer(parent->sceneObject().layer());
  RectTransform& rt = o->UseTransform<RectTransform>();
  rt.Refresh();
  return rt;
}

void RectTransform::CopyFrom(const Transform& other) {
  Transform::CopyFrom(other);
  if (auto* r = Of(&other)) {
    anchorMin_ = r->anchorMin_;
    anchorMax_ = r->anchorMax_;
    pivot_ = r->pivot_;
    anchored_ = r->anchored_;
    sizeDelta_ = r->sizeDelta_;
  } else {
    // A plain transform has no anchors to copy, so its local position becomes the offset; the
    // other layout fields keep their values.
    anchored_ = Vector2(other.localPosition());
  }
  // The recorded placement belongs to the old values. With the flag left set, Sync could take the
  // copied local position for a move and overwrite the anchored position.
  placed_ = false;
}

Vector2 RectTransform::ParentSize() const {
  if (auto* p = Of(parent())) return p->size();
  return {0, 0};
}

Vector2 RectTransform::size() const {
  // A parent 400 wide, anchors 0.25 to 0.75 and a delta of -20 give 400 * 0.5 - 20 = 180. With
  // equal anchors the delta alone is the size.
  return ParentSize() * (anchorMax_ - anchorMin_) + sizeDelta_;
}

Rect RectTransform::rect() const {
  Vector2 s = size();
  return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

// Takes over moves made through the Transform API since the last placement.
void RectTransform::Sync() {
  Vector3 lp = localPosition();
  // The offset is taken from the reference of the last placement: placed at 150 with reference
  // 100, then moved to 170, the anchored position becomes 70.
  if (placed_ && (lp.x != lastLocal_.x || lp.y != lastLocal_.y)) anchored_ = Vector2(lp) - lastRef_;
}

void RectTransform::Refresh() {
  const RectTransform* p = Of(parent());
  const Engine* e = Engine::Current();
  // Under no parent, or a plain one, the reference is the origin and anchors add no size. Without
  // an engine the full pass runs.
  Place(p != nullptr, p ? p->rect() : Rect{}, !e || e->options().straightforward);
}

// The parent's rectangle comes from the caller, so a pass over a tree works out each rectangle once (with
// the same arithmetic as rect()): the pivot's point on the anchors within it is the reference.
void RectTransform::Place(bool underRect, const Rect& parentRect, bool full) {
  Sync();
  Vector2 ref(0, 0), parentSize(0, 0);
  if (underRect) {
    // For a parent rectangle from x -200, width 400, anchors 0 to 1 and pivot 0.5 give a = 0.5 and
    // a reference of -200 + 200 = 0.
    Vector2 a = anchorMin_ + (anchorMax_ - anchorMin_) * pivot_;
    ref = parentRect.min() + parentRect.size() * a;
    parentSize = parentRect.size();
  }
  Vector3 lp = localPosition();
  lp.x = ref.x + anchored_.x;
  lp.y = ref.y + anchored_.y;
  SetLocalPositionIfChanged(lp);
  lastLocal_ = lp;
  lastRef_ = ref;
  lastParentRect_ = parentRect;
  placed_ = true;
  if (childCount() > 0) {
    Vector2 s = parentSize * (anchorMax_ - anchorMin_) + sizeDelta_;
    Rect own{-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
    for (int i = 0; i < childCount(); ++i) {
      RectTransform* c = Of(GetChild(i));
      // A clean child placed in this same rectangle would come out where it is: its position, its
      // rectangle and everything under it are unchanged since.
      if (c && (full || c->layoutDirty() || !c->placed_ ||
                std::memcmp(&c->lastParentRect_, &own, sizeof own) != 0))
        c->Place(true, own, full);
    }
  }
  ClearLayoutDirty();
}

Vector2 RectTransform::anchoredPosition() {
  Sync();
  return anchored_;
}

void RectTransform::SetAnchoredPosition(Vector2 p) {
  Sync();
  anchored_ = p;
  Refresh();
}

void RectTransform::SetAnchorMin(Vector2 a) {
  Sync();
  anchorMin_ = a;
  Refresh();
}

void RectTransform::SetAnchorMax(Vector2 a) {
  Sync();
  anchorMax_ = a;
  Refresh();
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  Sync();
  anchorMin_ = min;
  anchorMax_ = max;
  Refresh();
}

void RectTransform::SetPivot(Vector2 p) {
  Sync();
  pivot_ = p;
  Refresh();
}

void RectTransform::SetSizeDelta(Vector2 s) {
  Sync();
  sizeDelta_ = s;
  Refresh();
}

void RectTransform::SetLayout(Vector2 amin, Vector2 amax, Vector2 pivot, Vector2 anchored, Vector2 size) {
  Sync();
  anchorMin_ = amin;
  anchorMax_ = amax;
  pivot_ = pivot;
  anchored_ = anchored;
  sizeDelta_ = size;
  Refresh();
}

Vector2 RectTransform::offsetMin() {
  Sync();
  // Anchored 10, delta 100 and pivot 0.5 give -40 here and 60 in offsetMax.
  return anchored_ - sizeDelta_ * pivot_;
}

Vector2 RectTransform::offsetMax() {
  Sync();
  return anchored_ + sizeDelta_ * (Vector2(1, 1) - pivot_);
}

void RectTransform::SetOffsets(Vector2 min, Vector2 max) {
  Sync();
  sizeDelta_ = max - min;
  // Needs the new size delta, so it comes second: offsets -40 and 60 give delta 100, then -40 + 50
  // = 10.
  anchored_ = min + sizeDelta_ * pivot_;
  Refresh();
}

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  Sync();
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  // Margins count inwards, but the upper-right offset counts outwards from the anchor, hence the
  // negated right and top.
  SetOffsets({left, bottom}, {-right, -top});
}

void RectTransform::GetWorldCorners(Vector3 out[4]) {
  Rect r = rect();
  Matrix4 m = localToWorldMatrix();
  Vector2 c[4] = {{r.x, r.y}, {r.x + r.width, r.y}, {r.x + r.width, r.y + r.height}, {r.x, r.y + r.height}};
  for (int i = 0; i < 4; ++i) out[i] = Vector3(m * Vector4(c[i], 0, 1));
}

Rect RectTransform::ScreenRect() {
  Vector3 c[4];
  GetWorldCorners(c);
  float x0 = c[0].x, y0 = c[0].y, x1 = c[0].x, y1 = c[0].y;
  for (const Vector3& p : c) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::ScreenCenter() {
  Rect r = rect();
  return Vector2(localToWorldMatrix() * Vector4(r.center(), 0, 1));
}

// Tests the point in the rectangle's own space, so a rotated rectangle is hit only within its true
// shape, while ScreenRect's box also covers area outside it.
bool RectTransform::ContainsScreenPoint(Vector2 p) {
  Matrix4 inv = worldToLocalMatrix();
  Vector3 local(inv * Vector4(p, 0, 1));
  return rect().Contains(Vector2(local));
}

}  // namespace gm
