#pragma once
#include <functional>
#include <string>

namespace gm {
class RectTransform;
class SceneObject;
class Transform;
}  // namespace gm

namespace Gearmend {

class ColorPopup;
class Colors;
class DynoTest;
class ObjectButton;
class ObjectsShop;
class Parameters;
class RateUs;
class RimsShop;
class SettingsButton;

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
  // The templates "UI/color_type_button", "UI/color_button" and "UI/car_button" (once per process).
  static void RegisterTemplates();
  // Builds the four panels under the canvas. The game manager must be up (the bar makes a button per
  // catalogue colour). nextPhase is the rims shop's way on, done the dyno screen's.
  static Panels Build(gm::Transform& canvas, std::function<void()> nextPhase, std::function<void()> done);

  static ColorPopup* BuildColorPopup(gm::Transform& canvas);
  static Colors* BuildColors(gm::Transform& canvas, ColorPopup* popup);
  static RimsShop* BuildRimsShop(gm::Transform& canvas, std::function<void()> nextPhase);
  static DynoTest* BuildDynoTest(gm::Transform& canvas, std::function<void()> done);

  // Between cars and after a sale: the upgrade buttons, the car shop, the rating prompt.
  static Parameters* BuildParameters(gm::Transform& canvas);
  static ObjectsShop* BuildObjectsShop(gm::Transform& canvas);
  static RateUs* BuildRateUs(gm::Transform& canvas);
  // Where a platform with an in-game store page would show one ("storeNativeView", with StoreNativeView);
  // this platform has none, so it carries HideOnAndroid and switches itself off once created.
  static gm::SceneObject& BuildStoreNativeView(gm::Transform& canvas);
  // The settings button's sliding panel (under the HUD root, next to the button) with its vibration
  // switch; the panel starts closed. Returns the panel (one row of 130 at the top; a further switch goes
  // below it, with the panel and its shown position grown to match).
  static gm::RectTransform& BuildSettingsPanel(gm::Transform& root, SettingsButton& button);
  // One more row of the settings panel, below the others, with its caption sliding out beside it: the
  // panel grows to hold it. Returns the row (130 x 130) for the switch.
  static gm::RectTransform& AddSettingsRow(SettingsButton& button, const std::string& name,
                                           const std::string& caption);
  // A car button's card under parent, inactive until its component has its fields; then the look, filled
  // into the button's fields: the car's picture, stars, best precision and power, the buy, video and
  // locked choices and the loading cover. The template "UI/car_button" is this look; a daily car's template
  // adds to it:
  //   gm::RectTransform& card = ShopScreens::ObjectButtonCard(parent);
  //   auto* b = card.sceneObject().AddComponent<MyButton>();
  //   ShopScreens::ObjectButtonLook(card, *b);  // ... more objects ...
  //   card.sceneObject().SetActive(true);
  static gm::RectTransform& ObjectButtonCard(gm::Transform* parent);
  static void ObjectButtonLook(gm::RectTransform& card, ObjectButton& button);
};

}  // namespace Gearmend
