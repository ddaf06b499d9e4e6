/*
 * Turns pointer events into a pressed state, a tint and the onClick event. The handlers and
 * OnUpdate all end in ApplyTint or Click, and both ask the panel groups again, so no stored answer
 * can go stale.
 */
#include "platform/ui/Button.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PanelGroup.h"

namespace gm {

void Button::SetInteractable(bool i) {
  interactable_ = i;
  if (!i) pressed_ = false;
  ApplyTint();
}

bool Button::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && PanelGroup::Interactable(sceneObject());
}

Graphic* Button::targetGraphic() const {
  // With no target set, or once the reference yields null, the button's own graphic is used.
  if (Graphic* g = target_.Get()) return g;
  return GetComponent<Graphic>();
}

void Button::SetTargetGraphic(Graphic* g) {
  target_ = g;
}

void Button::Click() {
  if (IsInteractable()) onClick.Raise();
}

void Button::OnPointerDown(const PointerData&) {
  pressed_ = IsInteractable();
  ApplyTint();
}

void Button::OnPointerUp(const PointerData&) {
  pressed_ = false;
  ApplyTint();
}

void Button::OnPointerClick(const PointerData&) {
  Click();
}

void Button::OnUpdate() {
  // Nothing here is told when a panel group above changes, so the tint is worked out again on
  // every update.
  ApplyTint();
}

void Button::OnDisable() {
  pressed_ = false;
}

void Button::ApplyTint() {
  Graphic* g = targetGraphic();
  if (!g) return;
  bool usable = interactable_ && PanelGroup::Interactable(sceneObject());
  // Disabled comes before pressed: a group switched off during a press shows the disabled tint
  // although pressed_ is still true.
  g->SetStateTint(!usable ? disabledTint_ : pressed_ ? pressedTint_ : Color::White());
}

}  // namespace gm
