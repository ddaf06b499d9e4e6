#pragma once
#include <memory>

#include "game/core/PaintType.h"
#include "game/core/Property.h"
#include "platform/core/Event.h"
#include "platform/math/MathTypes.h"

namespace Gearmend {

// One paint colour of the catalogue; its index in the catalogue is its id.
class ColorContainer {
 public:
  static constexpr const char* DataPrefix = "color_";

  // Raised after any colour is bought.
  static gm::Event<> ColorBought;

  gm::Color value;
  float metallic = 0;
  float smoothness = 0;
  PaintType type = PaintType::Solid;
  bool free = false;

  // Binds the colour to its key "color_<id>"; a fresh install owns it exactly when it is free.
  void Initialize(int id);
  // True while the colour has not been bound to its key.
  bool Owned() const;
  int Cost() const;
  // Fails without a change when coins are short or the colour is already owned.
  void Buy(bool& successful);

 private:
  // Shared by copies of the colour, so that there is one property for its key however it is copied.
  std::shared_ptr<std::unique_ptr<Property<bool>>> _data =
      std::make_shared<std::unique_ptr<Property<bool>>>();
};

}  // namespace Gearmend
