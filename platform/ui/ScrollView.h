#pragma once
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"
#include "platform/ui/PointerHandler.h"

namespace gm {

class RectTransform;

// Moves its content inside the viewport (its own rectangle unless set) by dragging, horizontally and/or
// vertically, never past the content's edges. Normalised positions run 0..1: 0 shows the content's left
// (horizontal) or bottom (vertical) edge, 1 its right or top edge. The viewport clips the content.
class ScrollView : public PointerHandler {
 public:
  RectTransform* content() const;
  void SetContent(RectTransform* c);
  RectTransform* viewport() const;
  void SetViewport(RectTransform* v);
  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool h) { horizontal_ = h; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool v) { vertical_ = v; }

  Vector2 normalizedPosition();
  void SetNormalizedPosition(Vector2 p);
  float horizontalNormalizedPosition() { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x);
  float verticalNormalizedPosition() { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float y);
  bool dragging() const { return dragging_; }

  Event<Vector2> valueChanged;
  Event<const PointerData&> beginDrag;
  Event<const PointerData&> endDrag;

  bool handlesDrag() const override { return true; }
  void OnBeginDrag(const PointerData& d) override;
  void OnDrag(const PointerData& d) override;
  void OnEndDrag(const PointerData& d) override;

 protected:
  void OnCreate() override;

 private:
  // Content and viewport boxes in the viewport's space.
  bool Boxes(Vector2& contentMin, Vector2& contentSize, Vector2& viewMin, Vector2& viewSize);
  void MoveContent(Vector2 deltaInViewport);

  Ref<RectTransform> content_, viewport_;
  bool horizontal_ = false, vertical_ = true, dragging_ = false;
  Vector2 lastPointer_{0, 0};
};

}  // namespace gm
