/*
 * Shows the rating prompt or skips it, and in both cases passes control on through the onHide
 * action. Show stores that action and Hide runs it, so the flow continues whether the player
 * accepts, closes the panel or is not asked at all. OnUpdate turns the rays, pulses the star and
 * shakes the accept button.
 */
#include "game/screens/RateUs.h"

#include "game/core/DataKeys.h"
#include "game/core/Services.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Rotation.h"
#include "platform/ui/Image.h"
#include "platform/ui/PanelGroup.h"

namespace Gearmend {

Property<bool>& RateUs::Done() {
  if (!_done) _done = std::make_unique<Property<bool>>(DataKeys::RateDone, false);
  return *_done;
}

void RateUs::OnCreate() {
  _animation.value = -2.5f;
  _animation.duration = 1;
  _animation.interval = 2;
}

void RateUs::Show(std::function<void()> onHide) {
  _onHide = std::move(onHide);
  if (Services::ReviewMode() || !Services::RatingEnabled || Done().Value()) {
    Hide(true);
    return;
  }
  _animation.Play(0.5f);
  SetActive(true);
  group()->SetInteractable(true);
}

void RateUs::Hide(bool immediate) {
  _animation.Stop();
  if (accept) accept->SetLocalRotation(gm::Rotation::Identity());
  SetActive(false, immediate);
  group()->SetInteractable(false);
  // The action is taken out before it runs, so a second Hide cannot repeat it and the action may
  // itself call Show.
  auto action = std::move(_onHide);
  _onHide = nullptr;
  if (action) action();
}

void RateUs::Accept() {
  if (!Active()) return;
  // Stored before the store is opened, so the player counts as having rated whatever they do
  // there.
  Done().SetValue(true);
  Services::ShowRateUs();
  Hide(false);
}

void RateUs::OnUpdate() {
  float now = gm::Time::time();
  float dt = gm::Time::deltaTime();
  if (rays) {
    gm::Vector3 e = rays->localEulerAngles();
    rays->SetLocalEulerAngles({e.x, e.y, e.z + RaysSpeed * dt});
  }
  if (star) {
    gm::Color c = star->color();
    // Opacity swings between 0.25 and 1, half a second each way.
    c.a = 0.25f + gm::Mathf::PingPong(now * 1.5f, 0.75f);
    star->SetColor(c);
  }
  if (_animation.IsPlaying() && accept && now >= *_animation.tick) {
    float t = gm::Mathf::Clamp01((now - *_animation.tick) / _animation.duration);
    accept->SetLocalEulerAngles({0, 0, shake.Evaluate(t) * _animation.value});
    if (t >= 1) *_animation.tick += _animation.interval;
  }
}

}  // namespace Gearmend
