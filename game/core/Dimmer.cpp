#include "game/core/Dimmer.h"

#include <algorithm>
#include <utility>

#include "platform/core/Time.h"

namespace Gearmend {

void Dimmer::Execute(float near, std::function<void()> onCoverage) {
  Begin(near, std::move(onCoverage), 1.0f);
}

void Dimmer::Show(float near, std::function<void()> onCoverage) {
  Begin(near, std::move(onCoverage), 0.5f);
}

void Dimmer::Begin(float near, std::function<void()> onCoverage, float max) {
  sceneObject().SetActive(true);
  Place(near);
  _onCoverage = std::move(onCoverage);
  _initialTime = gm::Time::time();
  _max = max;
  _alpha = 0;
  ApplyAlpha();
  ++_run;
}

void Dimmer::Hide() {
  if (!IsActive()) return;
  _onCoverage = nullptr;
  _max = 1;
  _initialTime = gm::Time::time() - duration * 0.5f;
}

void Dimmer::Place(float near) {
  transform().SetLocalPosition({0, 0, near + 0.01f});
}

void Dimmer::ApplyAlpha() {
  if (!_renderer) _renderer = GetComponent<gm::SpriteRenderer>();
  if (!_renderer) return;
  gm::Color c = _renderer->color();
  c.a = _alpha;
  _renderer->SetColor(c);
}

bool Dimmer::IsActive() const {
  return sceneObject().activeSelf();
}

void Dimmer::OnUpdate() {
  float t = duration > 0 ? (gm::Time::time() - _initialTime) / duration : _max;
  t = std::clamp(t, 0.0f, _max);
  _alpha = curve.Evaluate(t);
  ApplyAlpha();
  int run = _run;
  if (t >= 0.5f && _onCoverage) {
    auto callback = std::move(_onCoverage);
    _onCoverage = nullptr;
    callback();
  }
  if (run == _run && t >= 1.0f) sceneObject().SetActive(false);
}

}  // namespace Gearmend
