/*
 * Ties one colour to its button and decides what a press does: apply an owned colour, put a lent
 * one back on, or open the pop-up. The pop-up reports success through a callback that may set the
 * lent flag, and the bar clears that flag through FinishBorrowing when it is shown again.
 * SetAndBind has to come first, because a press without a bound colour is ignored.
 */
#include "game/screens/ColorButton.h"

#include "game/core/Manager.h"
#include "game/screens/ColorPopup.h"
#include "game/screens/Colors.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Label.h"
#include "platform/ui/NumberFormat.h"

namespace Gearmend {

void ColorButton::OnCreate() {
  if (auto* button = GetComponent<gm::Button>()) button->onClick.Subscribe([this] { Clicked(); }, this);
}

Colors* ColorButton::Bar() {
  if (!_colors) _colors = sceneObject().GetComponentInParent<Colors>();
  return _colors.Get();
}

void ColorButton::SetAndBind(const ColorContainer& color, int colorId, ColorPopup* popup) {
  _colorContainer = std::make_unique<ColorContainer>(color);
  id = colorId;
  _popup = popup;
  if (gm::Graphic* g = sceneObject().GetComponent<gm::Graphic>()) {
    gm::Color c = color.value;
    // Full alpha keeps the swatch opaque whatever alpha the colour itself carries.
    c.a = 1;
    g->SetColor(c);
  }
  if (costLabel) costLabel->SetText(gm::NumberFormat::Grouped(color.Cost()));
  UpdateBadge();
}

void ColorButton::UpdateBadge() {
  bool owned = _colorContainer && _colorContainer->Owned();
  if (costContainer) costContainer->SetActive(!owned && !_borrowed);
}

void ColorButton::Clicked() {
  if (!_colorContainer) return;
  if (_colorContainer->Owned()) {
    Manager::SetColor(id);
  } else if (_borrowed) {
    // Lent already for this car: the colour goes back on, with no new rental.
    Manager::SetColorForOneCar(id, false);
  } else if (ColorPopup* popup = _popup.Get()) {
    // The callback may run after this button is gone, so it tests a Ref instead of using a bare
    // this.
    gm::Ref<ColorButton> self(this);
    popup->BindAndShow(*_colorContainer, id, [self] {
      if (self) self->HideCostContainer();
    });
  }
  if (Colors* bar = Bar()) bar->BeginFocus(id);
}

void ColorButton::FinishBorrowing() {
  _borrowed = false;
  UpdateBadge();
}

// The pop-up calls back after the purchase or the lending, so Owned() tells the two apart here.
void ColorButton::HideCostContainer() {
  if (costContainer) costContainer->SetActive(false);
  // Bought colours are owned from now on; a lent one stays lent until the next painting.
  if (_colorContainer && !_colorContainer->Owned()) _borrowed = true;
}

}  // namespace Gearmend
