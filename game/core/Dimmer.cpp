/*
 * Runs a fade as a function of time: Begin stores the start time and the end point, and OnUpdate
 * turns Point into an opacity through the curve. Execute runs to 1 and Show stops at 0.5, where
 * the screen stays covered until Hide raises the limit. OnUpdate fires the callback from 0.5 on
 * and switches the object off at 1.
 */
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
  gameObject()->SetActive(true);
  Place(near);
  _onCoverage = std::move(onCoverage);
  _initialTime = gm::Time::time();
  _max = max;
  _alpha = 0;
  ApplyAlpha();
  ++_run;
}

float Dimmer::Point() const {
  // A duration of zero or less jumps straight to the end point, which also avoids the division.
  float t = duration > 0 ? (gm::Time::time() - _initialTime) / duration : _max;
  return std::clamp(t, 0.0f, _max);
}

void Dimmer::Hide() {
  if (!IsActive()) return;
  _onCoverage = nullptr;
  // Read before _max becomes 1: a long-held Show must give 0.5 here, not a point near the end.
  float t = Point();
  // The curve rises to cover at 0.5 and falls back symmetrically, so 1 - t shows the same opacity.
  float from = t >= 0.5f ? t : 1.0f - t;
  _max = 1;
  // Backdates the start so that Point continues at from. With duration 0.5 and t = 0.2, from is
  // 0.8, the start lies 0.4 s back and 0.1 s remains.
  _initialTime = gm::Time::time() - duration * from;
}

void Dimmer::Place(float near) {
  cachedTransform()->SetLocalPosition({0, 0, near + 0.01f});
}

void Dimmer::ApplyAlpha() {
  // Looked up again whenever the cached one is missing.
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
  float t = Point();
  _alpha = curve.Evaluate(t);
  ApplyAlpha();
  int run = _run;
  if (t >= 0.5f && _onCoverage) {
    // Moved out before the call, because the callback may start a new fade that stores its own
    // callback in the member.
    auto callback = std::move(_onCoverage);
    _onCoverage = nullptr;
    callback();
  }
  // A changed _run means the callback began another fade, and the object must stay active for it.
  if (run == _run && t >= 1.0f) sceneObject().SetActive(false);
}

}  // namespace Gearmend
