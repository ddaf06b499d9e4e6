/*
 * Scrolls a content rectangle within a viewport by measuring both in the viewport's space. Drags
 * and normalised positions both end as a delta for MoveContent, which limits it on each axis,
 * shifts the content's anchored position and raises valueChanged. OnBeginDrag has to come before
 * OnDrag, because it sets the point the first delta is measured from. Without content, positions
 * read as zero and moves do nothing.
 */
#include "platform/ui/ScrollView.h"

#include <algorithm>

#include "platform/core/SceneObject.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace gm {

void ScrollView::OnCreate() {
  // The getter falls back to this element's own rectangle, so passing its result back stores that
  // fallback and gives it a mask.
  SetViewport(viewport());
}

RectTransform* ScrollView::content() const {
  return content_.Get();
}

void ScrollView::SetContent(RectTransform* c) {
  content_ = c;
}

RectTransform* ScrollView::viewport() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return RectTransform::Of(&transform());
}

void ScrollView::SetViewport(RectTransform* v) {
  viewport_ = v;
  if (v && !v->sceneObject().GetComponent<RectMask>()) v->sceneObject().AddComponent<RectMask>();
}

bool ScrollView::Boxes(Vector2& cMin, Vector2& cSize, Vector2& vMin, Vector2& vSize) {
  RectTransform* c = content();
  RectTransform* v = viewport();
  if (!c || !v) return false;
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  // Boxing the transformed corners measures scaled or rotated content by the area it covers in the
  // viewport.
  Vector2 lo(1e30f), hi(-1e30f);
  for (const Vector3& w : corners) {
    Vector2 p(v->InverseTransformPoint(w));
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  cMin = lo;
  cSize = hi - lo;
  Rect vr = v->rect();
  vMin = vr.min();
  vSize = vr.size();
  return true;
}

Vector2 ScrollView::normalizedPosition() {
  Vector2 cMin, cSize, vMin, vSize;
  if (!Boxes(cMin, cSize, vMin, vSize)) return {0, 0};
  Vector2 out(0, 0);
  for (int a = 0; a < 2; ++a) {
    float room = cSize[a] - vSize[a];
    // Content 500 in a view of 200 leaves room 300; a low edge 150 below the view's gives 150 /
    // 300 = 0.5. Content that fits reads as 0.
    out[a] = room > 1e-4f ? std::clamp((vMin[a] - cMin[a]) / room, 0.0f, 1.0f) : 0.0f;
  }
  return out;
}

void ScrollView::SetNormalizedPosition(Vector2 p) {
  Vector2 cMin, cSize, vMin, vSize;
  if (!Boxes(cMin, cSize, vMin, vSize)) return;
  Vector2 delta(0, 0);
  for (int a = 0; a < 2; ++a) {
    float room = cSize[a] - vSize[a];
    if (room <= 0) continue;
    float target = vMin[a] - std::clamp(p[a], 0.0f, 1.0f) * room;
    delta[a] = target - cMin[a];
  }
  MoveContent(delta);
}

void ScrollView::SetHorizontalNormalizedPosition(float x) {
  SetNormalizedPosition({x, normalizedPosition().y});
}

void ScrollView::SetVerticalNormalizedPosition(float y) {
  SetNormalizedPosition({normalizedPosition().x, y});
}

void ScrollView::MoveContent(Vector2 delta) {
  Vector2 cMin, cSize, vMin, vSize;
  RectTransform* c = content();
  if (!c || !Boxes(cMin, cSize, vMin, vSize)) return;
  Vector2 applied(0, 0);
  for (int a = 0; a < 2; ++a) {
    float room = cSize[a] - vSize[a];
    if (room <= 0) continue;
    // The low edge stays between the view's minimum less the room and that minimum: with minimum 0
    // and room 300, a delta of -50 from -290 stops at -300, so -10 is applied.
    float next = std::clamp(cMin[a] + delta[a], vMin[a] - room, vMin[a]);
    applied[a] = next - cMin[a];
  }
  // At an edge nothing moves, and listeners get no event.
  if (applied == Vector2(0, 0)) return;
  Vector3 world = viewport()->TransformVector(Vector3(applied, 0));
  // Anchored positions are in the space of the content's parent, which may be scaled differently
  // from the viewport.
  Vector3 local = c->parent() ? c->parent()->InverseTransformVector(world) : world;
  c->SetAnchoredPosition(c->anchoredPosition() + Vector2(local));
  valueChanged.Raise(normalizedPosition());
}

void ScrollView::OnBeginDrag(const PointerData& d) {
  dragging_ = true;
  lastPointer_ = d.position;
  beginDrag.Raise(d);
}

void ScrollView::OnDrag(const PointerData& d) {
  RectTransform* v = viewport();
  if (!v) return;
  Vector2 screenDelta = d.position - lastPointer_;
  lastPointer_ = d.position;
  Vector2 local(v->InverseTransformVector(Vector3(screenDelta, 0)));
  // These switches limit dragging only; SetNormalizedPosition moves both axes regardless.
  if (!horizontal_) local.x = 0;
  if (!vertical_) local.y = 0;
  MoveContent(local);
}

void ScrollView::OnEndDrag(const PointerData& d) {
  dragging_ = false;
  endDrag.Raise(d);
}

}  // namespace gm
