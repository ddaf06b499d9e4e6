#pragma once
#include "platform/json/Json.h"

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
};

}  // namespace Gearmend
