#pragma once
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/math/MathTypes.h"

namespace Gearmend {

// The one-finger input state of the game. The touch surface reports press and release through SetInput;
// tools, the dynamometer and the interface read the class-wide state every frame.
class Control : public gm::Component {
 public:
  static gm::Event<bool> OnInputChange;
  // True while the screen is pressed.
  static bool Input;

  // Called by the touch surface: true on press, false on release.
  void SetInput(bool active);
  // Ends the current press from code (the drill wants a fresh press for each step).
  static void ResetInput();

  // The tool position in screen pixels: a quarter further from the centre than the finger and an eighth
  // of the screen height above it.
  static gm::Vector3 Position();
  // The screen centre in pixels, computed on first read and kept for the run.
  static gm::Vector3 ScreenCenter();
  static float TimeSinceLastInput();

  // Engine side of SetInput, for the touch surface and tests.
  static void Report(bool active);
  // Back to the state of a fresh run (the static-state registry calls it for every new engine).
  static void ResetState();

 private:
  static std::optional<gm::Vector3> _screenCenter;
  static float _inputTime;
};

}  // namespace Gearmend
