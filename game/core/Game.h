#pragma once
#include <functional>

#include "platform/json/Json.h"

namespace gm {
class Camera;
}
namespace gm::content {
struct DynamometerParts;
}

namespace Gearmend {

// What the application asks of the game.
class Game {
 public:
  // Registers the game's resources, scenes and layer names, once per process; later calls do nothing.
  // Afterwards the main scene (build index 0) can be loaded.
  static void Register();
  // The run report's "state": coins, exp, level, object_id, wheel_id, stage, phase, game_count,
  // tool_count, color_id, and "car", the name of the loaded car or null. Reading stores nothing.
  static gm::Json ReportState();
  // What builds the interface of the main scene, given its main camera (the screens register it; without
  // one the scene has only its touch surface).
  static void SetInterfaceBuilder(std::function<void(gm::Camera* mainCamera)> builder);
  // What puts the game's roller rig on the dynamometer room each time the room is built.
  static void SetDynamometerRig(std::function<void(const gm::content::DynamometerParts&)> rig);
};

}  // namespace Gearmend
