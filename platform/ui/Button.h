#pragma once
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"
#include "platform/ui/PointerHandler.h"

namespace gm {

class Graphic;

// A clickable element: a press and a release over it (without a drag in between) raise onClick. Its target
// graphic (the element's own by default) is tinted while pressed and when not interactable.
class Button : public PointerHandler {
 public:
  Event<> onClick;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool i);
  // Interactable itself and within its panel groups.
  bool IsInteractable() const;
  Graphic* targetGraphic() const;
  void SetTargetGraphic(Graphic* g);
  Color pressedTint() const { return pressedTint_; }
  void SetPressedTint(const Color& c) { pressedTint_ = c; }
  Color disabledTint() const { return disabledTint_; }
  void SetDisabledTint(const Color& c) { disabledTint_ = c; }
  bool pressed() const { return pressed_; }

  // Raises onClick as a click would (when interactable).
  void Click();

  bool handlesPress() const override { return true; }
  bool handlesClick() const override { return true; }
  void OnPointerDown(const PointerData&) override;
  void OnPointerUp(const PointerData&) override;
  void OnPointerClick(const PointerData&) override;

 protected:
  void OnUpdate() override;
  void OnDisable() override;

 private:
  void ApplyTint();
  bool interactable_ = true, pressed_ = false;
  Ref<Graphic> target_;
  Color pressedTint_{0.78f, 0.78f, 0.78f, 1};
  Color disabledTint_{0.78f, 0.78f, 0.78f, 0.5f};
};

}  // namespace gm
