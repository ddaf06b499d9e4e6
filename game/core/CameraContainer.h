#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/Manager.h"
#include "game/core/ParticleContainer.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"

namespace Gearmend {

// The camera rig: the main camera, the preview camera that is its first child and draws over it, and the
// rig's light. It remembers their authored settings and switches between its modes.
class Manager::CameraContainer {
 public:
  static constexpr const char* PreviewContainerName = "PreviewContainer";

  // Reads the cameras and the light under the main camera object.
  explicit CameraContainer(gm::SceneObject& camera);

  gm::Ref<gm::Transform> transform;
  gm::Ref<gm::Transform> previewTransform;
  // The pivot at the world origin that the summary turns while showing the car.
  gm::Ref<gm::Transform> container;

  float Near() const;
  void SetNear(float value);
  // The main camera's field of view (FOV(value) writes it alone; SetFOV also moves the default).
  float FOV() const;
  void FOV(float value);
  float PreviewFOV() const;
  void SetPreviewFOV(float value);
  float DefaultNear() const { return _defaultNear; }
  float DefaultFOV() const { return _defaultFOV; }
  // Both cameras' field of view and the default become value.
  void SetFOV(float value);

  void SetPreview(bool active);
  void SetElementPreview(bool active, bool withParticles);
  // On the dynamometer the light lights only Default, Shadow and Tool, without shadows.
  void SetDynamometerMode(bool active);

  gm::Camera* Game() const { return _game.Get(); }
  gm::Camera* Input() const { return _input.Get(); }
  gm::Light* Light() const { return _light.Get(); }

 private:
  // The preview camera's children 0 and 1, when they are particle effects.
  std::vector<ParticleContainer> _particles;
  gm::Ref<gm::Camera> _game;
  gm::Ref<gm::Camera> _input;
  gm::Ref<gm::Light> _light;
  gm::CameraClear _clearFlags = gm::CameraClear::DepthOnly;
  float _depth = 0;
  float _defaultNear = 0.3f;
  float _defaultFOV = 60;
  uint32_t _gameCullingMask = 0, _inputCullingMask = 0, _lightCullingMask = 0;
  uint32_t _dynamometerCullingMask = 0, _environmentCullingMask = 0, _previewCullingMask = 0;
  gm::LightShadows _lightShadows = gm::LightShadows::Soft;
  bool _enabled = false;
};

}  // namespace Gearmend
