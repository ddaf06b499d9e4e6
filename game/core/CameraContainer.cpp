/*
 * Switches the camera rig between its normal view, the car preview, the element preview and the
 * dynamometer light. The constructor records the authored settings and builds the culling masks;
 * each mode overrides some settings when turned on and writes the recorded ones back when turned
 * off. A missing camera or light is tolerated: its part of a switch is skipped. The recorded
 * values are not read again later, apart from the default field of view, which SetFOV replaces.
 */
#include "game/core/CameraContainer.h"

#include "game/core/Layers.h"
#include "platform/core/LayerMask.h"

namespace Gearmend {

Manager::CameraContainer::CameraContainer(gm::SceneObject& camera) {
  transform = &camera.transform();
  if (camera.ChildCount() > 0) {
    gm::SceneObject* preview = camera.Child(0);
    previewTransform = &preview->transform();
    _input = preview->GetComponent<gm::Camera>();
    // Only the first two children are considered, and one without a particle system is passed
    // over.
    for (int i = 0; i < 2 && i < preview->ChildCount(); ++i)
      if (preview->Child(i)->GetComponent<gm::ParticleSystem>()) _particles.emplace_back(*preview->Child(i));
  }
  gm::SceneObject* pivot = gm::SceneObject::Create(PreviewContainerName);
  container = &pivot->transform();
  _game = camera.GetComponent<gm::Camera>();
  _light = camera.GetComponentInChildren<gm::Light>(true);
  // Taken before any mode changes the cameras, since these are the values the modes restore.
  if (_input) {
    _clearFlags = _input->clearFlags();
    _depth = _input->depth();
    _inputCullingMask = _input->cullingMask();
    _enabled = _input->enabled();
  }
  if (_game) {
    _defaultNear = _game->nearClipPlane();
    _defaultFOV = _game->fieldOfView();
    _gameCullingMask = _game->cullingMask();
  }
  if (_light) {
    _lightCullingMask = _light->cullingMask();
    _lightShadows = _light->shadows();
  }
  _dynamometerCullingMask = gm::LayerMask::Bit(Layers::Default()) | gm::LayerMask::Bit(Layers::Shadow()) |
                            gm::LayerMask::Bit(Layers::Tool());
  _environmentCullingMask = gm::LayerMask::Bit(Layers::Environment());
  _previewCullingMask = gm::LayerMask::Bit(Layers::Preview());
}

float Manager::CameraContainer::Near() const {
  return _game ? _game->nearClipPlane() : _defaultNear;
}
void Manager::CameraContainer::SetNear(float value) {
  if (_game) _game->SetNearClipPlane(value);
}
float Manager::CameraContainer::FOV() const {
  return _game ? _game->fieldOfView() : _defaultFOV;
}
void Manager::CameraContainer::FOV(float value) {
  if (_game) _game->SetFieldOfView(value);
}
float Manager::CameraContainer::PreviewFOV() const {
  return _input ? _input->fieldOfView() : _defaultFOV;
}
void Manager::CameraContainer::SetPreviewFOV(float value) {
  if (_input) _input->SetFieldOfView(value);
}

// Moving the default as well makes the new angle survive leaving a preview; a value set through
// FOV alone is overwritten there.
void Manager::CameraContainer::SetFOV(float value) {
  FOV(value);
  SetPreviewFOV(value);
  _defaultFOV = value;
}

void Manager::CameraContainer::SetPreview(bool active) {
  if (!transform) return;
  if (active) {
    if (container) {
      // The pivot may still be turned from an earlier preview, so it gets a fixed rotation before
      // the camera is attached.
      container->SetLocalRotation(gm::Quaternion(1, 0, 0, 0));
      transform->SetParent(container.Get(), true);
    }
    // The main camera keeps only the environment, while the preview camera, which clears depth
    // alone, draws over that picture.
    if (_game) _game->SetCullingMask(_environmentCullingMask);
    if (_input) {
      _input->SetClearFlags(gm::CameraClear::DepthOnly);
      _input->SetDepth(1);
      _input->SetEnabled(true);
    }
    for (auto& p : _particles) p.Play();
  } else {
    // The camera goes back to having no parent, whatever it was attached to before.
    transform->SetParent(nullptr, true);
    if (_game) {
      _game->SetCullingMask(_gameCullingMask);
      _game->SetFieldOfView(_defaultFOV);
    }
    if (_input) {
      _input->SetClearFlags(_clearFlags);
      // Both cameras return to the one default angle, not to an angle of the preview camera's own.
      _input->SetFieldOfView(_defaultFOV);
      _input->SetDepth(_depth);
      _input->SetEnabled(_enabled);
    }
    for (auto& p : _particles) p.Stop();
  }
}

// Works on the preview camera and its particles alone; unlike SetPreview it also swaps that
// camera's culling mask, so it has to put the mask back.
void Manager::CameraContainer::SetElementPreview(bool active, bool withParticles) {
  if (!_input) return;
  if (active) {
    _input->SetCullingMask(_previewCullingMask);
    _input->SetFieldOfView(100);
    _input->SetClearFlags(gm::CameraClear::DepthOnly);
    _input->SetDepth(1);
    _input->SetEnabled(true);
    for (auto& p : _particles) {
      // The effects must move to the preview layer, because the camera's mask now leaves out the
      // others.
      p.SetLayer(Layers::Preview());
      p.SetScale(0.75f);
      if (withParticles) p.Play();
    }
  } else {
    _input->SetCullingMask(_inputCullingMask);
    _input->SetFieldOfView(_defaultFOV);
    _input->SetClearFlags(_clearFlags);
    _input->SetDepth(_depth);
    _input->SetEnabled(_enabled);
    for (auto& p : _particles) {
      p.SetLayer(Layers::Default());
      p.SetScale(1);
      p.Stop();
    }
  }
}

void Manager::CameraContainer::SetDynamometerMode(bool active) {
  if (!_light) return;
  _light->SetCullingMask(active ? _dynamometerCullingMask : _lightCullingMask);
  _light->SetShadows(active ? gm::LightShadows::None : _lightShadows);
}

}  // namespace Gearmend
