#pragma once
#include "platform/core/Component.h"
#include "platform/math/MathTypes.h"

namespace gm {

class Graphic;

// What a handler learns about the pointer, in screen pixels.
struct PointerData {
  Vector2 position{0, 0};
  Vector2 pressPosition{0, 0};
  Vector2 delta{0, 0};        // since the previous event
  Graphic* target = nullptr;  // the topmost raycast target under the press
};

// Base of interface behaviours that take the pointer. The event system sends each kind to the nearest
// handler of that kind at or above the touched element.
class PointerHandler : public Component {
 public:
  virtual bool handlesPress() const { return false; }  // down and up
  virtual bool handlesClick() const { return false; }
  virtual bool handlesDrag() const { return false; }

  virtual void OnPointerDown(const PointerData&) {}
  virtual void OnPointerUp(const PointerData&) {}
  virtual void OnPointerClick(const PointerData&) {}
  virtual void OnBeginDrag(const PointerData&) {}
  virtual void OnDrag(const PointerData&) {}
  virtual void OnEndDrag(const PointerData&) {}
};

}  // namespace gm
