#pragma once
#include "platform/core/Event.h"
#include "platform/ui/PointerHandler.h"

namespace gm {

// Raises events for presses, releases and clicks on its element (touch areas that are not buttons).
class PointerListener : public PointerHandler {
 public:
  bool handlesPress() const override { return true; }
  bool handlesClick() const override { return true; }
  void OnPointerDown(const PointerData& d) override { pointerDown.Raise(d); }
  void OnPointerUp(const PointerData& d) override { pointerUp.Raise(d); }
  void OnPointerClick(const PointerData& d) override { pointerClick.Raise(d); }

  Event<const PointerData&> pointerDown;
  Event<const PointerData&> pointerUp;
  Event<const PointerData&> pointerClick;
};

}  // namespace gm
