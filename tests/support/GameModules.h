#pragma once
// Registers the game's modules with the engine's scene building, as the app does at start, so a test's main
// scene is the one a player sees. Registering again changes nothing.
#include "game/core/Game.h"
#include "game/daily/DailyCarsScreens.h"
#include "game/daily/DailyQuestsScreens.h"
#include "game/notifications/NotificationScreens.h"
#include "game/screens/InterfaceBuilder.h"
#include "game/screens/ShopScreens.h"

namespace Gearmend::test {

inline void RegisterGameModules() {
  Game::Register();
  InterfaceBuilder::Register();
  ShopScreens::Register();
  DailyQuestsScreens::Register();
  NotificationScreens::Register();
  DailyCarsScreens::Register();
}

}  // namespace Gearmend::test
