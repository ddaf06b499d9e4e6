/*
 * Refreshes a row of upgrade buttons, picks which one carries the video offer, and shakes those
 * worth pressing. UpdateButtons does the choosing: it runs on creation and on showing, once a game
 * has been finished, and after Parameter::OnUpgrade, and it starts or stops the animation records.
 * OnUpdate then turns the buttons by those records. Buttons and records are matched by index.
 */
#include "game/screens/Parameters.h"

#include "game/core/Manager.h"
#include "game/core/Parameter.h"
#include "game/core/Services.h"
#include "game/screens/ParameterButton.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Rotation.h"

namespace Gearmend {

Property<int>& Parameters::AdsIndexData() {
  if (!_adsIndex) _adsIndex = std::make_unique<Property<int>>(DataKey, 0);
  return *_adsIndex;
}

int Parameters::AdsIndex() {
  int n = static_cast<int>(buttons.size());
  if (n == 0) return 0;
  // A stored value out of range (an edited or older store, a negative one) is taken into range.
  int s = AdsIndexData().Value() % n;
  // The remainder keeps the stored value's sign: with three buttons, -1 stays -1 and becomes 2
  // here.
  return s < 0 ? s + n : s;
}

void Parameters::OnCreate() {
  _buttonAnimations.assign(buttons.size(), AnimationData{});
  for (AnimationData& a : _buttonAnimations) {
    a.value = -2.5f;
    a.duration = 1;
    a.interval = 2;
  }
  if (Manager::GameCount().Value() > 0) UpdateButtons();
  Parameter::OnUpgrade.Add(this, &Parameters::UpdateButtons);
}

void Parameters::OnDestroy() {
  Parameter::OnUpgrade.Remove(this, &Parameters::UpdateButtons);
}

void Parameters::Show() {
  if (Manager::GameCount().Value() == 0) return;
  UpdateButtons();
  SetActive(true);
}

void Parameters::Hide(bool immediate) {
  SetActive(false, immediate);
}

void Parameters::UpdateButtons(const std::string&) {
  UpdateButtons();
}

// Goes round once from the stored start, and the first button the player cannot afford takes the
// offer. With three buttons and start 2 the order is 2, 0, 1; if 0 is the first too dear, 1 is
// stored.
void Parameters::UpdateButtons() {
  int n = static_cast<int>(buttons.size());
  if (n == 0) return;
  if (_buttonAnimations.size() != buttons.size()) OnCreate();
  int s = AdsIndex();
  bool offered = false;
  int started = 0;
  for (int j = 0; j < n; ++j) {
    int k = (s + j) % n;
    ParameterButton* b = buttons[static_cast<size_t>(k)].Get();
    if (!b) continue;
    bool affordable = b->Affordable();
    if (!offered && !affordable) {
      offered = true;
      // The next showing looks from the following button on, with videos off too.
      AdsIndexData().SetValue((k + 1) % n);
      b->UpdateData(Services::VideoEnabled);
    } else {
      b->UpdateData(false);
    }
    AnimationData& a = _buttonAnimations[static_cast<size_t>(k)];
    if (affordable || b->Ads()) {
      a.Play(0.5f * static_cast<float>(started++));
    } else {
      a.Stop();
      // A shake stopped halfway would otherwise leave the button tilted.
      b->transform().SetLocalRotation(gm::Rotation::Identity());
    }
  }
}

void Parameters::OnUpdate() {
  float now = gm::Time::time();
  for (size_t i = 0; i < buttons.size() && i < _buttonAnimations.size(); ++i) {
    AnimationData& a = _buttonAnimations[i];
    ParameterButton* b = buttons[i].Get();
    if (!b || !a.IsPlaying() || now < *a.tick) continue;
    float t = gm::Mathf::Clamp01((now - *a.tick) / a.duration);
    b->transform().SetLocalEulerAngles({0, 0, shake.Evaluate(t) * a.value});
    // With a tick of 10, duration 1 and interval 2, the button shakes from 10 to 11 and rests
    // until 12.
    if (t >= 1) *a.tick += a.interval;
  }
}

}  // namespace Gearmend
