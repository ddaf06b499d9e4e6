/*
 * Runs the rim chooser: browsing changes _id, and SetWheel rebuilds the model, price and buttons
 * from it. PreviewOn lends the preview camera to the panel and takes it back, so showing and
 * hiding must stay paired. Buying and the video both end in Take, which stores the rim, moves the
 * game on and closes the shop. The model also drives the animation: without one, OnUpdate does
 * nothing.
 */
#include "game/screens/RimsShop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "game/core/CameraContainer.h"
#include "game/core/Config.h"
#include "game/core/Layers.h"
#include "game/core/Manager.h"
#include "game/core/Wheel.h"
#include "game/screens/ColorPopup.h"
#include "platform/core/Console.h"
#include "platform/core/SceneObject.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Rotation.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderTexture.h"
#include "platform/scene/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NumberFormat.h"

namespace Gearmend {

gm::Event<int> RimsShop::RimBought;

namespace {
const bool registered = gm::StaticRegistry::Register([] { RimsShop::RimBought.Clear(); });
constexpr std::array<int, 4> kPrices{1000, 5000, 10000, 20000};
}  // namespace

RimsShop::RimsShop() {
  (void)registered;
}

int RimsShop::Price(int id) {
  if (id <= 0) return 0;
  // Whole division groups the ids by threes: 7 gives tier 2 and costs 10,000. Ids past the table
  // stay at the last price.
  size_t tier = static_cast<size_t>((id - 1) / 3);
  return kPrices[std::min(tier, kPrices.size() - 1)];
}

int RimsShop::WheelsCount() {
  Config* config = Manager::Config();
  return config ? config->wheelsCount : 0;
}

// The chosen _id is kept between showings, so the shop reopens on the rim last looked at.
void RimsShop::Show() {
  if (_animations.size() != buttons.size()) {
    _animations.assign(buttons.size(), AnimationData{});
    for (size_t i = 0; i < _animations.size(); ++i) {
      _animations[i].value = i == 0 ? -10.0f : 10.0f;
      _animations[i].duration = 1;
      _animations[i].interval = 2;
    }
  }
  PreviewOn(true);
  for (size_t i = 0; i < _animations.size(); ++i) _animations[i].Play(static_cast<float>(i) * 0.5f);
  SetWheel();
  SetActive(true);
}

void RimsShop::Hide(bool immediate) {
  for (size_t i = 0; i < _animations.size(); ++i) {
    _animations[i].Stop();
    if (i < buttons.size() && buttons[i]) buttons[i]->SetLocalRotation(gm::Rotation::Identity());
  }
  // The model goes at once, even when the panel itself still fades.
  if (gm::SceneObject* w = _wheel.Get()) gm::SceneObject::Destroy(w);
  _wheel.Reset();
  PreviewOn(false);
  SetActive(false, immediate);
}

void RimsShop::PreviewOn(bool on) {
  // Repeated calls must do nothing: a second switch-on would save the clear preview background as
  // the one to restore, and OnDestroy may follow a Hide that has already switched off.
  if (on == _previewOn) return;
  _previewOn = on;
  Manager::CameraContainer* rig = Manager::Camera();
  gm::Camera* camera = rig ? rig->Input() : nullptr;
  if (on) {
    if (rig) rig->SetElementPreview(true, false);
    if (!_texture) _texture = std::make_shared<gm::RenderTexture>(PreviewSize, PreviewSize);
    if (camera) {
      // The rim goes into the panel's picture on a clear background, close up.
      _previewBackground = camera->backgroundColor();
      camera->SetTargetTexture(_texture);
      camera->SetClearFlags(gm::CameraClear::Color);
      camera->SetBackgroundColor(gm::Color(0, 0, 0, 0));
      camera->SetFieldOfView(PreviewFieldOfView);
    }
    if (previewImage) previewImage->SetTexture(_texture);
  } else {
    if (camera) {
      camera->SetTargetTexture(nullptr);
      camera->SetBackgroundColor(_previewBackground);
    }
    if (rig) rig->SetElementPreview(false, false);
    // The picture is made again at the next showing: nothing holds its target while the shop is closed.
    if (previewImage) previewImage->SetTexture(nullptr);
    _texture.reset();
  }
}

// Must follow every change of _id, because Buy charges the _value set here. If the model is
// missing, an error is logged but the price and buttons are still brought up to date.
void RimsShop::SetWheel() {
  if (gm::SceneObject* old = _wheel.Get()) gm::SceneObject::Destroy(old);
  _wheel.Reset();
  std::string path = std::string(Wheel::PathPrefix) + std::to_string(_id);
  Manager::CameraContainer* rig = Manager::Camera();
  gm::Transform* parent = rig ? rig->previewTransform.Get() : nullptr;
  gm::SceneObject* w = gm::Resources::Exists(path) ? gm::Resources::Instantiate(path, parent) : nullptr;
  if (w) {
    w->SetName("rimModel");
    w->transform().SetLocalPosition(gm::Vector3(0, 0, 1) * PreviewDistance);
    w->transform().SetLocalRotation(gm::Rotation::Euler(_rotation));
    w->transform().SetLocalScale({1, 1, 1});
    // Only a picture: nothing in the scene may hit or move it.
    for (gm::Collider* c : w->GetComponentsInChildren<gm::Collider>(true)) c->SetEnabled(false);
    SetLayer(w->transform(), Layers::Preview());
    _wheel = w;
    // Poses the new model now, so it does not start from the resting angle and jump at the next
    // update.
    Wobble();
  } else {
    gm::Console::Error("RimsShop: no model '" + path + "'");
  }
  _value = Price(_id);
  bool own = _id == 0;
  if (buyContent) buyContent->SetActive(!own);
  if (useContent) useContent->SetActive(own);
  // Reflects the coins at the moment the rim is shown; Buy checks them again before charging.
  bool affordable = Manager::Coins().Value() >= _value;
  if (buyAvailable) buyAvailable->SetActive(affordable);
  if (buyUnavailable) buyUnavailable->SetActive(!affordable);
  // A video for the car's own wheels would buy nothing.
  if (ads) ads->SetActive(Services::VideoEnabled && !own);
  for (auto& label : valueLabels)
    if (label) label->SetText(gm::NumberFormat::Grouped(_value));
}

void RimsShop::SetLayer(gm::Transform& target, int layer) {
  target.sceneObject().SetLayerRecursively(layer);
}

void RimsShop::Change(int delta) {
  if (!Active()) return;
  int count = WheelsCount();
  if (count <= 1) {
    _id = 0;
  } else {
    // Passing either end lands on the opposite end, whatever the step: with five rims, 4 plus 1
    // gives 0, and 0 minus 1 gives 4.
    _id += delta;
    if (_id >= count) _id = 0;
    if (_id < 0) _id = count - 1;
  }
  SetWheel();
}

void RimsShop::Buy() {
  // A second press while the shop fades out must not take a rim (and move the phase) again.
  if (!Active()) return;
  if (Manager::Coins().Value() < _value) return;
  if (_value > 0) Manager::Coins().SetValue(Manager::Coins().Value() - _value);
  Take(_id);
}

void RimsShop::GetFree() {
  if (!Active() || !Services::VideoEnabled || ColorPopup::VideoRunning()) return;
  gm::Ref<RimsShop> self(this);
  // The rim is fixed when the button is pressed, so browsing before the video's result arrives
  // does not change the reward.
  int id = _id;
  Services::ShowVideo(Video::Placement::UnlockWheel, [self, id](VideoResult result) {
    RimsShop* shop = self.Get();
    // The result may come after the shop is destroyed or closed; in either case no rim is taken.
    if (!shop) return;
    if (result == VideoResult::Success && shop->Active()) shop->Take(id);
  });
}

// The rim is stored first, so the next phase and the RimBought listeners already find the new id.
// Payment is the caller's part: Buy has charged before this, and the video path charges nothing.
void RimsShop::Take(int id) {
  Manager::WheelId().SetValue(id);
  if (nextPhase) nextPhase();
  RimBought.Raise(id);
  Hide(false);
}

void RimsShop::Wobble() {
  gm::SceneObject* w = _wheel.Get();
  if (!w) return;
  float t = gm::Time::time();
  // Sine and cosine run a quarter cycle apart, so the rim sways in a circle instead of rocking
  // along one line: the second angle runs from 260 to 280 and the third from -10 to 10, about once
  // in 3.14 s.
  w->transform().SetLocalEulerAngles(
      {_rotation.x, 270 + 10 * std::sin(2 * t), 10 * std::cos(2 * t)});
}

void RimsShop::OnUpdate() {
  if (!_wheel) return;
  Wobble();
  float now = gm::Time::time();
  for (size_t i = 0; i < _animations.size() && i < buttons.size(); ++i) {
    AnimationData& a = _animations[i];
    gm::Transform* arrow = buttons[i].Get();
    if (!a.IsPlaying() || !arrow) continue;
    if (now < *a.tick) continue;
    float t = gm::Mathf::Clamp01((now - *a.tick) / a.duration);
    arrow->SetLocalEulerAngles({0, 0, shake.Evaluate(t) * a.value});
    // The tick moves on after the full interval, not at the end of the shake, so from 1 s to 2 s
    // the arrow holds the curve's end value.
    if (now - *a.tick >= a.interval) *a.tick += a.interval;
  }
}

void RimsShop::OnDestroy() {
  // The model hangs under the camera rig when there is one, not under the shop, so it has to be
  // destroyed separately.
  if (gm::SceneObject* w = _wheel.Get()) gm::SceneObject::Destroy(w);
  PreviewOn(false);
}

}  // namespace Gearmend
