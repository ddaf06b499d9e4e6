#include "game/core/ColorContainer.h"

#include <string>

#include "game/core/Manager.h"
#include "platform/core/StaticRegistry.h"

namespace Gearmend {

gm::Event<> ColorContainer::ColorBought;

namespace {
const bool registered = gm::StaticRegistry::Register([] { ColorContainer::ColorBought.Clear(); });
}

void ColorContainer::Initialize(int id) {
  *_data = std::make_unique<Property<bool>>(DataPrefix + std::to_string(id), free);
}

bool ColorContainer::Owned() const {
  return *_data ? (*_data)->Value() : true;
}

int ColorContainer::Cost() const {
  switch (type) {
    case PaintType::Metallic:
      return 10000;
    case PaintType::Matte:
      return 20000;
    case PaintType::Solid:
    default:
      return 2000;
  }
}

void ColorContainer::Buy(bool& successful) {
  (void)registered;
  // Buying a colour that is owned already would take the coins for nothing.
  {
    // The coins and the colour are one change.
    gm::PreferenceStore::Transaction purchase;
    if (!*_data || Owned() || Manager::Coins().Value() < Cost()) {
      successful = false;
      return;
    }
    Manager::Coins().SetValue(Manager::Coins().Value() - Cost());
    (*_data)->SetValue(true);
  }
  successful = true;
  ColorBought.Raise();
}

}  // namespace Gearmend
