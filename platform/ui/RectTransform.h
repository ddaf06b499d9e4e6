#pragma once
#include <string>

#include "platform/core/Transform.h"
#include "platform/ui/Rect.h"

namespace gm {

// A layout rectangle of the interface. Its size and place follow the parent rectangle through anchors
// (fractions of the parent), a pivot (fraction of itself), an anchored position (pivot from the anchor
// point) and a size delta (size beyond the anchors' span). World units of a canvas are screen pixels.
// Moving it through the Transform API is kept: the anchored position follows at the next layout.
class RectTransform : public Transform {
 public:
  RectTransform() : Transform(true) {}
  // The transform as a rectangle, or null when it is a plain transform (a flag check, no dynamic_cast).
  static RectTransform* Of(Transform* t) {
    return t && t->isRect() ? static_cast<RectTransform*>(t) : nullptr;
  }
  static const RectTransform* Of(const Transform* t) {
    return t && t->isRect() ? static_cast<const RectTransform*>(t) : nullptr;
  }

  // An object with a rectangle, under parent.
  static RectTransform& Create(std::string name, Transform* parent = nullptr);

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  void SetAnchorMin(Vector2 a);
  void SetAnchorMax(Vector2 a);
  void SetAnchors(Vector2 min, Vector2 max);
  Vector2 pivot() const { return pivot_; }
  void SetPivot(Vector2 p);
  Vector2 anchoredPosition();
  void SetAnchoredPosition(Vector2 p);
  Vector2 sizeDelta() const { return sizeDelta_; }
  void SetSizeDelta(Vector2 s);
  // Edges relative to the anchors: lower-left corner and upper-right corner offsets.
  Vector2 offsetMin();
  Vector2 offsetMax();
  void SetOffsets(Vector2 min, Vector2 max);
  // Sets everything at once (one layout pass).
  void SetLayout(Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 anchoredPosition,
                 Vector2 sizeDelta);
  // Fills the parent with the given margins.
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);

  // The rectangle in its own space (the pivot at the origin).
  Rect rect() const;
  Vector2 size() const;
  // Corners in world space (screen pixels for a canvas): bottom-left, bottom-right, top-right, top-left.
  void GetWorldCorners(Vector3 out[4]);
  // The screen-space box around the corners.
  Rect ScreenRect();
  Vector2 ScreenCenter();
  bool ContainsScreenPoint(Vector2 p);

  // Places this rectangle and everything under it from the anchors (the canvas does it every frame).
  void Refresh();

 protected:
  void CopyFrom(const Transform& other) override;

 private:
  Vector2 ParentSize() const;
  void Sync();
  // full: every rectangle of the subtree (the straightforward form); otherwise children whose parent
  // rectangle is the one they were placed in and under which nothing moved keep their placement.
  void Place(bool underRect, const Rect& parentRect, bool full);

  Vector2 anchorMin_{0.5f, 0.5f}, anchorMax_{0.5f, 0.5f}, pivot_{0.5f, 0.5f};
  Vector2 anchored_{0, 0}, sizeDelta_{100, 100};
  Vector2 lastRef_{0, 0};
  Vector3 lastLocal_{0, 0, 0};
  Rect lastParentRect_{};
  bool placed_ = false;
};

}  // namespace gm
