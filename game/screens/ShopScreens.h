#pragma once
#include <functional>

namespace gm {
class Transform;
}

namespace Gearmend {

class ColorPopup;
class Colors;
class DynoTest;
class RimsShop;

// Lays out the look screens of a car on the interface canvas, in the kit's look: the colour bar with its
// tab and colour templates, the colour pop-up, the rims shop and the dyno screen. Each panel is built hidden
// and carries its field names, so scripts click its buttons by name (docs/interface.md lists them).
class ShopScreens {
 public:
  struct Panels {
    Colors* colors = nullptr;
    ColorPopup* colorPopup = nullptr;
    RimsShop* rimsShop = nullptr;
    DynoTest* dynoTest = nullptr;
  };

  // Puts the roller rig on the dynamometer room whenever the game builds it (the game's registration
  // calls this).
  static void Register();
  // The templates "UI/color_type_button" and "UI/color_button" (once per process).
  static void RegisterTemplates();
  // Builds the four panels under the canvas. The game manager must be up (the bar makes a button per
  // catalogue colour). nextPhase is the rims shop's way on, done the dyno screen's.
  static Panels Build(gm::Transform& canvas, std::function<void()> nextPhase, std::function<void()> done);

  static ColorPopup* BuildColorPopup(gm::Transform& canvas);
  static Colors* BuildColors(gm::Transform& canvas, ColorPopup* popup);
  static RimsShop* BuildRimsShop(gm::Transform& canvas, std::function<void()> nextPhase);
  static DynoTest* BuildDynoTest(gm::Transform& canvas, std::function<void()> done);
};

}  // namespace Gearmend
