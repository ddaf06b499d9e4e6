/*
 * Passes a click on a paint type tab to the Colors bar found among its parents at that moment;
 * without a bar the click does nothing.
 */
#include "game/screens/ColorTypeButton.h"

#include "game/screens/Colors.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"

namespace Gearmend {

void ColorTypeButton::OnCreate() {
  if (auto* button = GetComponent<gm::Button>()) button->onClick.Subscribe([this] { Clicked(); }, this);
}

Colors* ColorTypeButton::Bar() {
  return sceneObject().GetComponentInParent<Colors>();
}

void ColorTypeButton::Clicked() {
  if (Colors* bar = Bar()) bar->SetType(type);
}

}  // namespace Gearmend
