#include "app/gearmend/GameHooks.h"

#include "platform/scene/SceneManager.h"

#ifdef GM_WITH_GAME
#include "game/core/Game.h"
#include "game/screens/InterfaceBuilder.h"
#endif

namespace gearmend_app {

#ifdef GM_WITH_GAME
bool GameHooks::Available() {
  return true;
}
void GameHooks::Register() {
  Gearmend::Game::Register();
  Gearmend::InterfaceBuilder::Register();
}
gm::Json GameHooks::State() {
  return Gearmend::Game::ReportState();
}
#else
bool GameHooks::Available() {
  return false;
}
void GameHooks::Register() {}
gm::Json GameHooks::State() {
  return gm::Json::object();
}
#endif

void GameHooks::StartMainScene() {
  if (gm::SceneManager::IsRegistered(0)) gm::SceneManager::Get().LoadSceneNow(0, gm::LoadSceneMode::Single);
}

}  // namespace gearmend_app
