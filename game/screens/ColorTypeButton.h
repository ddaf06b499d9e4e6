#pragma once
#include "game/core/BaseObject.h"
#include "game/core/PaintType.h"
#include "platform/core/Ref.h"

namespace gm {
class Label;
}

namespace Gearmend {

class Colors;

// One tab of the colour bar: a click selects its paint type.
class ColorTypeButton : public BaseObject {
 public:
  gm::Ref<gm::Label> label;
  PaintType type = PaintType::Solid;

  void Clicked();

 protected:
  void OnCreate() override;

 private:
  Colors* Bar();
};

}  // namespace Gearmend
