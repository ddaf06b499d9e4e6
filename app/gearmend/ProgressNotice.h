#pragma once
#include <string>

namespace gearmend_app {

// A strip across the top of the screen telling the player that this run's progress will not be kept, and
// why. It draws over the game and takes no touches.
class ProgressNotice {
 public:
  static constexpr const char* ObjectName = "ProgressNotice";
  static constexpr const char* Lead = "Progress will not be saved: ";

  // Shows the notice once (later calls while it stands do nothing).
  static void Show(const std::string& reason);
};

}  // namespace gearmend_app
