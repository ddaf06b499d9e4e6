/*
 * Reads the main scene's settings from JSON and builds the objects that use them. LoadPacked
 * parses the settings file and hands it to FromJson, which checks the values; a failure at any
 * step falls through to built-in defaults. Assemble then takes the settings, creates the fader,
 * the picture capture and the manager, and links them before the manager is switched on.
 */
#include "game/core/MainScene.h"

#include <fstream>
#include <sstream>

#include "game/core/Config.h"
#include "game/core/Dimmer.h"
#include "game/core/Manager.h"
#include "game/core/Screenshot.h"
#include "platform/core/Console.h"
#include "platform/files/AppFolders.h"
#include "platform/json/JsonReader.h"
#include "platform/render/Camera.h"

namespace Gearmend {

namespace {
// Builds the curve in a local and moves it out only after the last key has passed, so a bad list
// leaves the caller's curve as it was.
bool ReadCurve(const gm::Json& json, const char* key, gm::Curve& curve, std::string& error) {
  if (!json.contains(key) || !json.at(key).is_array() || json.at(key).empty()) {
    error = std::string("'") + key + "' must be a list of [time, value] keys";
    return false;
  }
  gm::Curve c;
  for (const gm::Json& k : json.at(key)) {
    // A negative result from AddKey counts as a bad key, which is how a second key at the same
    // time gets rejected.
    if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_number() ||
        c.AddKey(k[0].get<float>(), k[1].get<float>()) < 0) {
      error = std::string("'") + key + "' must be a list of [time, value] keys at distinct times";
      return false;
    }
  }
  curve = std::move(c);
  return true;
}
}  // namespace

bool MainScene::Settings::FromJson(const gm::Json& json, Settings& out, std::string& error) {
  // Filled separately from out, so a failure in a later field cannot leave the caller with half of
  // the new settings.
  Settings s;
  if (!json.is_object()) {
    error = "not a JSON object";
    return false;
  }
  if (!ReadCurve(json, "fov", s.fov, error) || !ReadCurve(json, "dimmerCurve", s.dimmerCurve, error))
    return false;
  if (!json.contains("dimmerDuration") || !json.at("dimmerDuration").is_number() ||
      json.at("dimmerDuration").get<float>() <= 0) {
    error = "'dimmerDuration' must be a positive number of seconds";
    return false;
  }
  s.dimmerDuration = json.at("dimmerDuration").get<float>();
  out = std::move(s);
  return true;
}

MainScene::Settings MainScene::Settings::LoadPacked() {
  std::filesystem::path file = gm::AppFolders::Assets() / SettingsPath;
  std::ifstream in(file, std::ios::binary);
  // This text stands if the file does not open; otherwise the parser or FromJson replaces it with
  // its own reason.
  std::string error = "cannot be read";
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    gm::Json json;
    Settings s;
    if (!gm::JsonReader::Parse(text.str(), json, error))
      error = "is " + error;
    else if (FromJson(json, s, error))
      return s;
  }
  gm::Console::Error("Main scene settings " + file.string() + ": " + error + "; defaults are used");
  Settings fallback;
  fallback.fov = gm::Curve::Constant(0, 1, 60);
  fallback.dimmerCurve =
      gm::Curve({gm::Keyframe{0, 0, 0, 0}, gm::Keyframe{0.5f, 1, 0, 0}, gm::Keyframe{1, 0, 0, 0}});
  return fallback;
}

Manager* MainScene::Assemble(gm::SceneObject& camera, std::shared_ptr<Config> config,
                             const Settings& settings) {
  // Components are added to inactive objects so that their values are in place before they are created.
  gm::SceneObject* fader = gm::SceneObject::Create("Dimmer", &camera.transform());
  fader->SetActive(false);
  // A plain black square far larger than the view at the near plane.
  auto* sprite = fader->AddComponent<gm::SpriteRenderer>();
  sprite->SetSprite(std::make_shared<gm::Sprite>());
  sprite->SetColor(gm::Color(0, 0, 0, 0));
  sprite->SetSortingOrder(1000);
  fader->transform().SetLocalScale({5000, 5000, 1});
  auto* dimmer = fader->AddComponent<Dimmer>();
  dimmer->curve = settings.dimmerCurve;
  dimmer->duration = settings.dimmerDuration;

  gm::SceneObject* capture = gm::SceneObject::Create("Screenshot");
  // The picture is drawn by the preview camera, the camera's first child.
  auto* screenshot = capture->AddComponent<Screenshot>();
  // The preview camera has to be child 0 before Assemble runs, since the fader is also parented to
  // this camera.
  if (camera.ChildCount() > 0) screenshot->camera = camera.Child(0)->GetComponent<gm::Camera>();

  gm::SceneObject* object = gm::SceneObject::Create("Manager");
  object->SetActive(false);
  auto* manager = object->AddComponent<Manager>();
  manager->camera = &camera;
  manager->dimmer = dimmer;
  manager->fov = settings.fov;
  manager->config = std::move(config);
  // Activation comes last because the manager's start-up reads the camera, fov and config assigned
  // above.
  object->SetActive(true);
  return manager;
}

}  // namespace Gearmend
