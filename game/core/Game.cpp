#include "game/core/Game.h"

#include <mutex>

#include "game/core/Config.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "platform/scene/Resources.h"

namespace Gearmend {

void Game::Register() {
  static std::once_flag once;
  std::call_once(once,
                 [] { gm::Resources::RegisterAsset(Config::name, [] { return Config::LoadPacked(); }); });
}

gm::Json Game::ReportState() {
  gm::Json state = gm::Json::object();
  state["coins"] = Manager::Coins().Value();
  state["exp"] = Manager::Exp().Value();
  state["level"] = Manager::Level();
  state["object_id"] = Manager::ObjectId().Value();
  state["wheel_id"] = Manager::WheelId().Value();
  state["stage"] = Manager::Stage();
  state["phase"] = Manager::Phase();
  state["game_count"] = Manager::GameCount().Value();
  state["tool_count"] = Manager::ToolCount().Value();
  state["color_id"] = Manager::ColorID();
  ObjectData* data = Manager::RepairableObject() ? Manager::ObjectData() : nullptr;
  state["car"] = data ? gm::Json(data->name) : gm::Json(nullptr);
  return state;
}

}  // namespace Gearmend
