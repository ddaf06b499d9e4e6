/*
 * Runs the result screen of a finished car. Show resets stars, markers, labels and camera targets
 * and keeps a callback; OnUpdate then swings the camera and lets UpdateFill raise the bar towards
 * the measured precision. Once the bar has arrived and a short wait is over, SetComplete hands
 * control back through the callback, and SetRewardButtons can be called to bring in the payout
 * choices. Sell passes the choice to the user interface, at once or after a video, and _selling
 * bars a second one until the next Show.
 */
#include "game/screens/Summary.h"

#include <cmath>

#include "game/core/CameraContainer.h"
#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "game/core/Reward.h"
#include "game/core/Services.h"
#include "game/screens/Banner.h"
#include "game/screens/UserInterface.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NumberFormat.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend {

namespace {
std::string N0(int v) {
  return gm::NumberFormat::Grouped(v);
}
void SetShown(const gm::Ref<gm::SceneObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

int Summary::ConvertToKW(int hp) {
  // Rounded to whole kilowatts: 200 HP * 0.735499 = 147.1, shown as 147.
  return gm::Mathf::RoundToInt(static_cast<float>(hp) * KilowattFactor);
}

void Summary::Show(float precision, int power, std::function<void()> onComplete) {
  for (auto& s : stars) SetShown(s, false);
  // The two threshold lists are read with the same index, so they must run parallel: whole
  // percentages for labels and stars, fractions for marker positions.
  const auto& ints = Manager::IntPrecisionThresholds();
  const auto& floats = Manager::PrecisionThresholds();
  _starAchieved.assign(ints.size(), false);
  float width =
      precisionBar && precisionBar->rectTransform() ? precisionBar->rectTransform()->rect().width : 0;
  for (size_t i = 0; i < ints.size(); ++i) {
    if (i < precisionThresholds.size() && precisionThresholds[i]) {
      gm::Vector2 at = precisionThresholds[i]->anchoredPosition();
      // The bar covers 50 % to 100 %, and x counts from its middle: a threshold of 0.8 gives 0.6 -
      // 0.5 = 0.1 of the width to the right, while 0.5 or less sits at the left end.
      at.x = width * (gm::Mathf::Clamp01((floats[i] - 0.5f) * 2) - 0.5f);
      precisionThresholds[i]->SetAnchoredPosition(at);
    }
    if (i < precisionLabels.size() && precisionLabels[i])
      precisionLabels[i]->SetText(std::to_string(ints[i]) + "%");
  }
  if (precisionBar) precisionBar->SetFillAmount(0);
  const Reward& r = Manager::Reward();
  if (multiplier) multiplier->SetText("X" + std::to_string(r.multiplier));
  if (multipliedExp) multipliedExp->SetText(N0(r.exp * r.multiplier));
  if (normalExp) normalExp->SetText(N0(r.exp));
  if (RepairableObject* car = Manager::RepairableObject()) {
    // The two places mirror each other in x; OnUpdate picks one by the current view.
    _positions[0] = gm::Vector3(-car->previewDistances.x, car->previewDistances.y, 0);
    _positions[1] = gm::Vector3(car->previewDistances.x, car->previewDistances.y, 0);
  } else {
    _positions = {gm::Vector3(-4, 1, 0), gm::Vector3(4, 1, 0)};
  }
  _onComplete = std::move(onComplete);
  _precision = precision;
  _fill = 0;
  _rotationSpeed = 150;
  _angle = 0;
  _intPrecision = gm::Mathf::CeilToInt(precision * 100.0f);
  // No percentage from 0 up equals -1, so the first UpdateFill writes the label.
  _intValue = -1;
  // Negative means that the wait before the callback is not running.
  _completeAt = -1;
  _selling = false;
  SetShown(normalButton, false);
  SetShown(multipliedButton, false);
  SetShown(powerContainer, Manager::IsPhaseAvailable(3));
  if (powerHP) powerHP->SetText(N0(power) + " HP");
  if (powerKW) powerKW->SetText(N0(ConvertToKW(power)) + " KW");
  SetActive(true, false, {});
  ADs::Banner::Hide();
}

void Summary::Hide(bool immediate, std::function<void()> onComplete) {
  SetActive(false, immediate, std::move(onComplete));
  ADs::Banner::Show();
}

void Summary::OnUpdate() {
  if (!Active()) return;
  float dt = gm::Time::deltaTime();
  if (auto* cam = Manager::Camera()) {
    cam->SetPreviewFOV(gm::Mathf::Lerp(cam->PreviewFOV(), 120, dt * 15));
    if (!Manager::CameraAnimating && cam->transform) {
      // Views 0 and 1 give side 0, views 2 and 3 side 1; the clamp keeps other values inside the
      // two-element arrays.
      int side = std::clamp(Manager::View() / 2, 0, 1);
      gm::Transform& t = *cam->transform;
      gm::Vector3 p = t.localPosition();
      t.SetLocalPosition(p + (_positions[side] - p) * gm::Mathf::Clamp01(dt * 5));
      gm::Quaternion target(glm::radians(_rotations[side]));
      t.SetLocalRotation(glm::slerp(t.localRotation(), target, gm::Mathf::Clamp01(dt * 5)));
      // The first half turn runs at 150 degrees per second, then the speed eases down to 45. The
      // absolute value is needed because even views turn the negative way.
      if (std::abs(_angle) > 180) _rotationSpeed = gm::Mathf::Lerp(_rotationSpeed, 45, 2 * dt);
      float s = Manager::View() % 2 == 1 ? 1.0f : -1.0f;
      float turn = s * _rotationSpeed * dt;
      if (cam->container) cam->container->Rotate(gm::Vector3(0, turn, 0));
      _angle += turn;
    }
  }
  if (rays) rays->Rotate(gm::Vector3(0, 0, -45 * dt));
  UpdateFill(false);
}

void Summary::UpdateFill(bool immediate) {
  float dt = gm::Time::deltaTime();
  float v = immediate ? _precision : gm::Mathf::Lerp(_fill, _precision, dt * 3.5f);
  // The lerp closes just a share of the gap per frame, so the last 0.001 is jumped to land exactly
  // on the target.
  if (std::abs(v - _precision) < 0.001f) v = _precision;
  _fill = v;
  // Same scale as the markers: empty up to 0.5, half full at 0.75.
  if (precisionBar) precisionBar->SetFillAmount(gm::Mathf::Clamp01((v - 0.5f) * 2));
  // Rounded up exactly as _intPrecision is in Show, so the count can reach it: 0.801 ends at 81 in
  // both.
  int p = gm::Mathf::CeilToInt(_fill * 100.0f);
  if (p != _intValue) {
    _intValue = p;
    if (precisionLabel) precisionLabel->SetText(std::to_string(p) + "%");
  }
  const auto& ints = Manager::IntPrecisionThresholds();
  for (size_t i = 0; i < _starAchieved.size(); ++i) {
    if (_starAchieved[i] || p < ints[i]) continue;
    _starAchieved[i] = true;
    if (i < stars.size() && stars[i]) {
      stars[i]->SetActive(true);
      // A new star starts at double size; the loop below shrinks it back to 1 over the next
      // frames.
      stars[i]->transform().SetLocalScale(gm::Vector3(2));
    }
  }
  for (size_t i = 0; i < stars.size() && i < _starAchieved.size(); ++i)
    if (_starAchieved[i] && stars[i]) {
      gm::Vector3 s = stars[i]->transform().localScale();
      stars[i]->transform().SetLocalScale(s + (gm::Vector3(1) - s) * gm::Mathf::Clamp01(dt * 5));
    }
  if (p < _intPrecision) {
    Manager::Vibrate();
  } else if (_completeAt < 0 && _onComplete) {
    // Started once: _completeAt blocks a restart during the wait, the emptied _onComplete
    // afterwards.
    _completeAt = gm::Time::time() + (immediate ? 0.25f : 0.75f);
  }
  if (_completeAt >= 0 && gm::Time::time() >= _completeAt) {
    _completeAt = -1;
    SetComplete();
  }
}

void Summary::SetComplete() {
  // Moved out before the call, so an action that calls Show again keeps the new callback it
  // stores.
  auto action = std::move(_onComplete);
  _onComplete = nullptr;
  if (action) action();
}

void Summary::SetRewardButtons() {
  const Reward& r = Manager::Reward();
  if (multipliedReward) multipliedReward->SetText(N0(r.CoinsMultiplied()));
  if (normalReward) normalReward->SetText(N0(r.Coins()));
  SetShown(normalButton, true);
  SetShown(multipliedButton, Services::VideoEnabled);
}

void Summary::Sell(bool multiplied) {
  // Both buttons stay under the finger while the summary fades: the reward is taken once.
  if (_selling || !Active()) return;
  UserInterface* ui = UserInterface::Find();
  if (!multiplied) {
    _selling = true;
    if (ui)
      ui->Sell(normalButton ? dynamic_cast<gm::RectTransform*>(&normalButton->transform()) : nullptr, false);
    return;
  }
  if (!Services::VideoEnabled) return;
  // The video ends later, when this screen may be gone; the Ref is tested before use.
  gm::Ref<Summary> self(this);
  Services::ShowVideo(Video::Placement::GameOver, [self](VideoResult result) {
    // _selling is tested again because the normal button may have been pressed while the video was
    // pending.
    if (result != VideoResult::Success || !self || self->_selling) return;
    self->_selling = true;
    if (UserInterface* u = UserInterface::Find())
      u->Sell(self->multipliedButton ? dynamic_cast<gm::RectTransform*>(&self->multipliedButton->transform())
                                     : nullptr,
              true);
  });
}

}  // namespace Gearmend
