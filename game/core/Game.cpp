#include "game/core/Game.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "content/CarGenerator.h"
#include "content/ContentMaterials.h"
#include "content/WheelGenerator.h"
#include "game/core/CarSettings.h"
#include "game/core/Config.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "game/core/RepairableObject.h"
#include "platform/core/Console.h"
#include "platform/files/AppFolders.h"
#include "platform/scene/Resources.h"

namespace Gearmend {

namespace {

gm::Json ReadPackedCatalogue() {
  std::ifstream in(gm::AppFolders::Assets() / Config::CataloguePath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  gm::Json json = gm::Json::parse(text.str(), nullptr, false);
  return json.is_discarded() ? gm::Json::object() : json;
}

// The car resources: the generated shape with the game's car component on its root.
void RegisterCar(const ObjectData& data, const gm::Json& entry) {
  gm::content::CarSpec spec;
  spec.name = data.name;
  std::string style = entry.value("bodyStyle", std::string());
  if (!gm::content::ParseBodyStyle(style, spec.style))
    gm::Console::Error("Catalogue car '" + data.name + "': body style '" + style +
                       "' is unknown; a coupe is made");
  CarSettings settings;
  std::string error;
  if (entry.contains("car") && !CarSettings::FromJson(entry.at("car"), settings, error))
    gm::Console::Error("Catalogue car '" + data.name + "': " + error + "; its defaults are used");
  spec.wheelChangeAvailable = settings.wheelChangeAvailable.value_or(true);
  gm::content::CarGenerator::Register(spec, [settings](const gm::content::CarParts& parts) {
    auto* car = parts.root->AddComponent<RepairableObject>();
    car->roofY = parts.traits.roofY;
    car->roofPaintingAvailable = parts.traits.roofPaintingAvailable;
    car->previewDistances = parts.traits.previewDistances;
    settings.ApplyTo(*car);
    car->body = parts.body;
    car->paintMaterial = parts.paintMaterial;
    for (gm::MeshRenderer* r : parts.root->GetComponentsInChildren<gm::MeshRenderer>(true))
      car->renderers.push_back(r);
  });
}

}  // namespace

void Game::Register() {
  static std::once_flag once;
  std::call_once(once, [] {
    gm::Json catalogue = ReadPackedCatalogue();
    std::string error;
    std::shared_ptr<Config> config = Config::FromJson(catalogue, error);
    if (!config) {
      gm::Console::Error("Catalogue: " + error + "; no car resources are made");
      config = std::make_shared<Config>();
    }
    gm::content::ContentMaterials::Register(config->wheelsCount);
    gm::content::WheelGenerator::Register(config->wheelsCount);
    for (size_t i = 0; i < config->objects.size(); ++i)
      RegisterCar(config->objects[i], catalogue["objects"][i]);
    gm::Resources::RegisterAsset(Config::name, [] { return Config::LoadPacked(); });
  });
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
