#pragma once
#include <memory>

#include "game/core/BaseObject.h"
#include "game/core/ColorContainer.h"
#include "platform/core/Ref.h"

namespace gm {
class Label;
}

namespace Gearmend {

class ColorPopup;
class Colors;

// One colour of the strip. An owned colour applies at once; a locked one opens the pop-up, unless it was
// lent for a video during this painting, when it applies again for this car.
class ColorButton : public BaseObject {
 public:
  // The price badge, shown while the colour is neither owned nor lent.
  gm::Ref<gm::SceneObject> costContainer;
  // The badge's price text, when it has one.
  gm::Ref<gm::Label> costLabel;
  int id = -1;

  void SetAndBind(const ColorContainer& color, int colorId, ColorPopup* popup);
  void Clicked();
  // The lending ends: the badge shows again for a locked colour.
  void FinishBorrowing();
  // Called when the pop-up bought or lent the colour.
  void HideCostContainer();

  bool borrowed() const { return _borrowed; }

 protected:
  void OnCreate() override;

 private:
  Colors* Bar();
  void UpdateBadge();

  std::unique_ptr<ColorContainer> _colorContainer;
  gm::Ref<ColorPopup> _popup;
  gm::Ref<Colors> _colors;
  bool _borrowed = false;
};

}  // namespace Gearmend
