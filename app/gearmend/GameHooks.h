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
  // The interface's panels in the order they were shown (empty without a game).
  static gm::Json Screens();
};

}  // namespace gearmend_app
