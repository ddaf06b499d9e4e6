#pragma once
#include <string>
#include <vector>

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
  // The daily cars with their state and unlock time (empty without a game).
  static gm::Json DailyCars();
  // The reminders scheduled on the device, by fire time (empty without a game).
  static gm::Json PendingNotifications();
  // The fields State() always holds, known before any engine runs (scripts' conditions are checked
  // against them before the first frame).
  static std::vector<std::string> StateFields();
};

}  // namespace gearmend_app
