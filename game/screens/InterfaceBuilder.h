#pragma once
#include <functional>

namespace gm {
class Camera;
class RectTransform;
}  // namespace gm

namespace Gearmend {

class UserInterface;

// Builds the main scene's heads-up display with the look kit: the "HUD" canvas (above the touch surface's
// canvas, drawn right after the main camera so the preview camera's car shows over it) with every panel
// of the interface, each object named after its field (docs/interface.md lists them), buttons wired to
// their operations.
class InterfaceBuilder {
 public:
  static constexpr const char* CanvasName = "HUD";

  struct Parts {
    UserInterface* ui = nullptr;
    gm::RectTransform* root = nullptr;    // the canvas
    gm::RectTransform* panels = nullptr;  // where the screens' panels go (under the summary and dialogs)
  };

  // mainCamera may be null (the canvas then draws over everything).
  static Parts Build(gm::Camera* mainCamera);
  // Makes the main scene build the interface (the game's registration calls it).
  static void Register();
  // A part that another module builds into every interface, over the dialogs (reminders, daily content);
  // registered once per process, built in registration order.
  static void AddPart(const char* name, std::function<void(Parts&)> build);
};

}  // namespace Gearmend
