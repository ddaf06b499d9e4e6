/*
 * Connects the game's components to the content builders and reports the running state. Register
 * reads the catalogue once, describes its cars to the content registry and leaves hooks behind;
 * cars, the dynamometer room and the main scene are completed later, when those hooks run.
 * DecorateCar then adds the game component to a built car, and BuildMainScene assembles camera,
 * tools, interface and services in order. The interface builder and the roller rig sit in
 * function-local statics that are read only when needed, so they may be set before or after
 * Register.
 */
#include "game/core/Game.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

#include "content/ContentMaterials.h"
#include "content/ContentRegistry.h"
#include "content/DrillToolBuilder.h"
#include "content/MainSceneBuilder.h"
#include "content/PainterToolBuilder.h"
#include "game/core/CarSettings.h"
#include "game/core/Config.h"
#include "game/core/Control.h"
#include "game/core/MainScene.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "game/core/Painter.h"
#include "game/core/RepairableObject.h"
#include "game/core/Replacer.h"
#include "game/core/Services.h"
#include "game/core/StartLoading.h"
#include "game/core/TouchSurface.h"
#include "game/core/UniversalShaderUtility.h"
#include "platform/core/Console.h"
#include "platform/files/AppFolders.h"
#include "platform/json/JsonReader.h"
#include "platform/scene/Resources.h"
#include "platform/scene/SceneManager.h"

namespace Gearmend {

namespace {

constexpr int kMainScene = 0;

// A function-local static is constructed on first use, so a caller running during static
// initialisation still finds it ready. It starts empty, and users test it before calling.
std::function<void(gm::Camera*)>& InterfaceBuilder() {
  static std::function<void(gm::Camera*)> builder;
  return builder;
}

std::function<void(const gm::content::DynamometerParts&)>& DynamometerRig() {
  static std::function<void(const gm::content::DynamometerParts&)> rig;
  return rig;
}

// Gives the raw JSON, which Register needs beside the parsed Config because the body style and the
// "car" settings are taken from the raw entries. A parse failure gives an empty object instead of
// stopping registration.
gm::Json ReadPackedCatalogue() {
  std::ifstream in(gm::AppFolders::Assets() / Config::CataloguePath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  gm::Json json;
  std::string error;  // Config::Load reports the same file's faults
  return gm::JsonReader::Parse(text.str(), json, error) ? json : gm::Json::object();
}

// The shape of one catalogue car and the values its car component takes from the catalogue.
gm::content::CarSpec SpecOf(const ObjectData& data, const gm::Json& entry, CarSettings& settings) {
  gm::content::CarSpec spec;
  spec.name = data.name;
  std::string style = entry.is_object() ? entry.value("bodyStyle", std::string()) : std::string();
  if (!gm::content::ParseBodyStyle(style, spec.style))
    gm::Console::Error("Catalogue car '" + data.name + "': body style '" + style +
                       "' is unknown; a coupe is made");
  std::string error;
  // An entry without "car" is no error: settings simply stays as the caller passed it.
  if (entry.is_object() && entry.contains("car") && !CarSettings::FromJson(entry.at("car"), settings, error))
    gm::Console::Error("Catalogue car '" + data.name + "': " + error + "; its defaults are used");
  // A car that does not state whether its wheels can be changed counts as changeable.
  spec.wheelChangeAvailable = settings.wheelChangeAvailable.value_or(true);
  return spec;
}

// Puts the game's car component on a freshly built car: the shape's measures first, then what the
// catalogue sets.
void DecorateCar(const std::map<std::string, CarSettings>& settings, const gm::content::CarParts& parts) {
  auto* car = parts.root->AddComponent<RepairableObject>();
  car->roofY = parts.traits.roofY;
  car->roofPaintingAvailable = parts.traits.roofPaintingAvailable;
  car->polishOnlyPaintableMesh = parts.traits.polishOnlyPaintableMesh;
  car->previewDistances = parts.traits.previewDistances;
  // Runs after the shape's measures are set, so that catalogue values win over them. A car without
  // a spec, or with a name not in the map, keeps the shape's values.
  if (parts.spec)
    if (auto it = settings.find(parts.spec->name); it != settings.end()) it->second.ApplyTo(*car);
  car->body = parts.body;
  car->paintMaterial = parts.paintMaterial;
  // Collects the renderers below the whole root, not only those of the body.
  for (gm::MeshRenderer* r : parts.root->GetComponentsInChildren<gm::MeshRenderer>(true))
    car->renderers.push_back(r);
}

// Scene 0: the camera rig and lighting of the content, the game's components around them (the painter
// with its tools, the wheel replacer with its drill) and the interface's touch surface.
void BuildMainScene(gm::Scene&) {
  gm::content::MainSceneBuilder::ApplyLighting();
  gm::content::CameraRigParts rig = gm::content::MainSceneBuilder::BuildCameraRig();
  std::shared_ptr<Config> config = gm::Resources::Load<Config>(Config::name);
  // An empty catalogue stands in when the resource is missing, so Assemble gets a non-null config
  // either way.
  if (!config) config = std::make_shared<Config>();
  MainScene::Assemble(*rig.camera, std::move(config), MainScene::Settings::LoadPacked());
  gm::content::PainterToolParts tools = gm::content::PainterToolBuilder::Build(*rig.camera);
  Painter::Assemble(tools.polisher, tools.airbrush, rig.main, tools.inputCamera, tools.rayMask);
  Replacer::Assemble(gm::content::DrillToolBuilder::Build());
  TouchSurface::Build();
  // Called after the painter, the replacer and the touch surface have been assembled, so the
  // builder can rely on them. The builder is looked up at each scene build, so a later replacement
  // takes effect with the next one.
  if (InterfaceBuilder()) InterfaceBuilder()(rig.main);
  // The ad bridge starts the ads kit; the start-up window waits for the privacy answer.
  gm::SceneObject::Create("Services")->AddComponent<Services>();
  StartLoading::Build();
}

}  // namespace

void Game::Register() {
  static std::once_flag once;
  // The flag makes the whole registration run once even when several threads call Register; the
  // others wait until it has finished.
  std::call_once(once, [] {
    gm::Json catalogue = ReadPackedCatalogue();
    std::string error;
    std::shared_ptr<Config> config = Config::FromJson(catalogue, error);
    if (!config) {
      gm::Console::Error("Catalogue: " + error + "; no car resources are made");
      // With no objects the loop below does not run, so the raw "objects" array is not indexed
      // after a failed parse.
      config = std::make_shared<Config>();
    }
    gm::content::CatalogueInfo info;
    std::map<std::string, CarSettings> settings;
    for (size_t i = 0; i < config->objects.size(); ++i) {
      CarSettings car;
      // The parsed object and the raw entry are paired by index. This holds only while
      // Config::FromJson yields one object per entry in the same order; skipping or sorting
      // entries there would give cars the settings of others.
      info.cars.push_back(SpecOf(config->objects[i], catalogue["objects"][i], car));
      // Keyed by name because DecorateCar knows a built car only by its spec's name. Two cars with
      // the same name would share the settings of the later one.
      settings[config->objects[i].name] = car;
    }
    info.wheelCount = config->wheelsCount;
    // One level for each threshold: three experience totals make three levels.
    info.levelCount = static_cast<int>(config->expThresholds.size());
    gm::content::ContentRegistry::Hooks hooks;
    // The map is captured by value, since the hook is called after this function's local map is
    // gone.
    hooks.onCar = [settings](const gm::content::CarParts& parts) { DecorateCar(settings, parts); };
    hooks.onDynamometer = [](const gm::content::DynamometerParts& parts) {
      // Looks the rig up at the time the room is built, so a rig set after Register is still used.
      if (DynamometerRig()) DynamometerRig()(parts);
    };
    // Content materials are made through the material utility: their requests become the shader's keywords.
    gm::content::ContentMaterials::SetPreparer(
        [](const std::shared_ptr<gm::Material>& m) { UniversalShaderUtility::Prepare(m); });
    gm::content::ContentRegistry::RegisterAll(info, hooks);
    // Registers a loader, not the config parsed above, which serves only to describe the cars
    // here. The game's own Config is read through LoadPacked when the resource is requested.
    gm::Resources::RegisterAsset(Config::name, [] { return Config::LoadPacked(); });
    gm::SceneManager::Register(kMainScene, "Main", BuildMainScene);
  });
}

// Replaces any earlier builder. A main scene that is already built is not changed.
void Game::SetInterfaceBuilder(std::function<void(gm::Camera*)> builder) {
  InterfaceBuilder() = std::move(builder);
}

void Game::SetDynamometerRig(std::function<void(const gm::content::DynamometerParts&)> rig) {
  DynamometerRig() = std::move(rig);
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
  // Whether the game holds a finger on the car (it lets go by itself, e.g. when a wheel is loose).
  state["input"] = Control::Input;
  // The car is checked first, so catalogue data is asked for only while one is loaded; otherwise
  // "car" is reported as null.
  ObjectData* data = Manager::RepairableObject() ? Manager::ObjectData() : nullptr;
  state["car"] = data ? gm::Json(data->name) : gm::Json(nullptr);
  return state;
}

}  // namespace Gearmend
