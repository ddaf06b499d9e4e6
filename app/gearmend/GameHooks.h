#pragma once
#include "platform/json/Json.h"

namespace gearmend_app {

// What the app asks of the game: registration of its content and scenes, and its state for reports.
class GameHooks {
 public:
  static bool Available();
  static void Register();
  static void StartMainScene();
  static gm::Json State();
};

}  // namespace gearmend_app
