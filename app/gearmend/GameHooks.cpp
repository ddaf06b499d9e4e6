/*
 * Connects the app to the game when GM_WITH_GAME is defined, by forwarding each call to the game's
 * own classes. Without it the same calls answer with empty objects and lists, so callers need no
 * conditional code. StartMainScene is shared by both builds and relies on scene 0 having been
 * registered first.
 */
#include "app/gearmend/GameHooks.h"

#include "platform/scene/SceneManager.h"

#ifdef GM_WITH_GAME
#include "game/core/Game.h"
#include "game/daily/DailyCarsScreens.h"
#include "game/daily/DailyQuestsScreens.h"
#include "game/notifications/NotificationScreens.h"
#include "game/notifications/NotificationsReport.h"
#include "game/screens/InterfaceBuilder.h"
#include "game/screens/ShopScreens.h"
#include "game/screens/UserInterface.h"
#endif

namespace gearmend_app {

#ifdef GM_WITH_GAME
bool GameHooks::Available() {
  return true;
}
void GameHooks::Register() {
  Gearmend::Game::Register();
  Gearmend::InterfaceBuilder::Register();
  Gearmend::ShopScreens::Register();
  Gearmend::DailyQuestsScreens::Register();
  Gearmend::NotificationScreens::Register();
  Gearmend::DailyCarsScreens::Register();
}
gm::Json GameHooks::State() {
  return Gearmend::Game::ReportState();
}
gm::Json GameHooks::Screens() {
  gm::Json out = gm::Json::array();
  for (const std::string& s : Gearmend::UserInterface::ScreensShown()) out.push_back(s);
  return out;
}
gm::Json GameHooks::DailyCars() {
  return Gearmend::DailyCarsScreens::Report();
}
gm::Json GameHooks::PendingNotifications() {
  return Gearmend::NotificationsReport::Pending();
}
// Written out by hand, not read from State(), so a key added to or dropped from Game::ReportState
// has to be changed here too.
std::vector<std::string> GameHooks::StateFields() {
  return {"coins", "exp",        "level",      "object_id", "wheel_id", "stage",
          "phase", "game_count", "tool_count", "color_id",  "car",      "input"};
}
#else
bool GameHooks::Available() {
  return false;
}
void GameHooks::Register() {}
gm::Json GameHooks::State() {
  return gm::Json::object();
}
gm::Json GameHooks::Screens() {
  return gm::Json::array();
}
gm::Json GameHooks::DailyCars() {
  return gm::Json::array();
}
gm::Json GameHooks::PendingNotifications() {
  return gm::Json::array();
}
std::vector<std::string> GameHooks::StateFields() {
  return {};
}
#endif

void GameHooks::StartMainScene() {
  // With no scene registered under 0, as when Register() is the empty one, the call does nothing
  // instead of asking for a scene that does not exist.
  if (gm::SceneManager::IsRegistered(0)) gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
}

}  // namespace gearmend_app
