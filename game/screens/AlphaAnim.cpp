#include "game/screens/AlphaAnim.h"

#include <cmath>
#include <utility>

#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/PanelGroup.h"

namespace Gearmend {

gm::PanelGroup* AlphaAnim::group() {
  if (!_group) {
    _group = GetComponent<gm::PanelGroup>();
    // A fading panel needs a group to fade; a panel authored without one gets it here.
    if (!_group) _group = sceneObject().AddComponent<gm::PanelGroup>();
  }
  return _group.Get();
}

bool AlphaAnim::Active() {
  return _active.value_or(gameObject()->activeSelf());
}

gm::Vector3 AlphaAnim::Position() {
  return cachedTransform()->position();
}

void AlphaAnim::Position(const gm::Vector3& value) {
  cachedTransform()->SetPosition(value);
}

void AlphaAnim::SetActive(bool active, bool immediate, std::function<void()> onComplete) {
  _active = active;
  _onComplete = std::move(onComplete);
  group()->SetBlocksTouches(active);
  gm::SceneObject* object = gameObject();
  if (!immediate) {
    if (active) {
      if (!object->activeSelf())
        object->SetActive(true);
      else if (!_animInProgress)
        return;  // already shown: the stored action waits for the next fade or switch
    } else if (!object->activeSelf() && !_animInProgress) {
      return;  // already hidden, likewise
    }
    if (object->activeInHierarchy()) {
      StopFade();
      _fade = StartRoutine(Fade(active));
      return;
    }
  }
  SetActiveImmediate(active);
}

void AlphaAnim::SetActiveImmediate(bool active) {
  // A fade still running would otherwise overwrite the opacity set here.
  StopFade();
  _active = active;
  gm::PanelGroup* g = group();
  g->SetAlpha(active ? 1.0f : 0.0f);
  g->SetBlocksTouches(active);
  gameObject()->SetActive(active);
  auto action = std::move(_onComplete);
  _onComplete = nullptr;
  if (action) action();
}

void AlphaAnim::StopFade() {
  if (_fade.IsRunning()) StopRoutine(_fade);
  _fade = {};
  _animInProgress = false;
}

gm::Routine AlphaAnim::Fade(bool show) {
  _animInProgress = true;
  _startTime = gm::Time::unscaledTime();
  _startAlpha = group()->alpha();
  _targetAlpha = show ? 1.0f : 0.0f;
  // A half-faded panel finishes in half the time.
  _targetDuration = (show ? std::fabs(1.0f - _startAlpha) : _startAlpha) * duration;
  for (;;) {
    float elapsed = gm::Time::unscaledTime() - _startTime;
    if (elapsed >= _targetDuration) break;
    group()->SetAlpha(gm::Mathf::Lerp(_startAlpha, _targetAlpha, elapsed / _targetDuration));
    co_await gm::NextFrame{};
  }
  group()->SetAlpha(_targetAlpha);
  co_await gm::NextFrame{};
  _animInProgress = false;
  auto action = std::move(_onComplete);
  _onComplete = nullptr;
  // Deactivated before the action runs, so an action that shows the panel again finds it hidden and fades
  // it in (deactivating stops this routine only at its next wait).
  if (!show) gameObject()->SetActive(false);
  if (action) action();
}

void AlphaAnim::OnDisable() {
  // The object went inactive under a running fade (a parent was switched off): the routine is stopped
  // with it, so land on the fade's end now. The stored action waits for the next fade or switch.
  if (!_animInProgress) return;
  _animInProgress = false;
  group()->SetAlpha(_targetAlpha);
  if (_targetAlpha == 0.0f && gameObject()->activeSelf()) gameObject()->SetActive(false);
}

}  // namespace Gearmend
