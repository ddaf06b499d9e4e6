#pragma once
#include "platform/core/Ref.h"
#include "platform/ui/PointerHandler.h"

namespace gm {
class Transform;
}

namespace Gearmend {

class Control;

// The play area: an invisible interface element over the whole screen that turns a press reaching it into
// the held finger of Control and its release into letting go. It sits lowest on the interface, so any
// element drawn above it (the HUD's panels and buttons, touch blockers) takes the press instead.
class TouchSurface : public gm::PointerHandler {
 public:
  static constexpr const char* CanvasName = "Interface";
  static constexpr const char* ObjectName = "TouchSurface";

  // The control the presses go to; the one on the surface's own object when not set.
  gm::Ref<Gearmend::Control> control;

  // Builds the main scene's interface canvas (reference 1080x1920, sorting order 0) with the surface as
  // its first child and a Control on the surface. Later interface elements go after it on this canvas or
  // on canvases of a higher sorting order.
  static TouchSurface* Build(gm::Transform* parent = nullptr);

  bool held() const { return _held; }

  bool handlesPress() const override { return true; }
  void OnPointerDown(const gm::PointerData& data) override;
  void OnPointerUp(const gm::PointerData& data) override;

 protected:
  // A surface switched off or removed during a press lets go, so the finger is never left held.
  void OnDisable() override;

 private:
  void Report(bool active);

  bool _held = false;
};

}  // namespace Gearmend
