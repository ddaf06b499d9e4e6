#pragma once
#include <filesystem>
#include <memory>

#include "platform/core/SceneObject.h"
#include "platform/json/Json.h"
#include "platform/math/Curve.h"

namespace Gearmend {

class Config;
class Manager;

// Puts the game's components into the main scene around its camera: the fader under the camera, the
// picture capture and the manager, each given its scene-set values before it starts.
class MainScene {
 public:
  static constexpr const char* SettingsPath = "Game/main_scene.json";

  // The scene-set values of the main scene's components.
  struct Settings {
    gm::Curve fov;          // screen aspect (height / width) to field of view
    gm::Curve dimmerCurve;  // fade time 0..1 to opacity
    float dimmerDuration = 0.5f;

    // Parses the settings; on error returns false and describes it.
    static bool FromJson(const gm::Json& json, Settings& out, std::string& error);
    // The packed settings; a missing or invalid file logs an error and gives a plain 60-degree view and a
    // half-second fade.
    static Settings LoadPacked();
  };

  // camera is the main camera object (its first child the preview camera). The manager starts here, so the
  // car of the stored id and the garage of the current level begin loading now.
  static Manager* Assemble(gm::SceneObject& camera, std::shared_ptr<Config> config, const Settings& settings);
};

}  // namespace Gearmend
