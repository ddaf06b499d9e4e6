/*
 * Builds the car list once in OnCreate and re-evaluates it on each Show. UpdateButtons binds every
 * button, picks the target car and, if the player can afford it, schedules the scroll and the
 * shake that OnUpdate then plays. A drag on the list or Hide ends the scroll through EndFocus.
 * Positions in _buttons and catalogue ids are separate numbers: the target is a position, the car
 * data is found by id.
 */
#include "game/screens/ObjectsShop.h"

#include <cmath>

#include "game/core/Config.h"
#include "game/core/Manager.h"
#include "game/core/ObjectData.h"
#include "game/screens/ObjectButton.h"
#include "game/screens/Scroller.h"
#include "platform/core/Console.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/math/Rotation.h"
#include "platform/scene/Resources.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"

namespace Gearmend {

// The special button is only for a daily car not yet tried; after the first attempt it gets the
// plain one.
std::string ObjectsShop::GetButtonPath(ObjectData& data) {
  return data.dailyExclusive && data.Attempt().Value() == 0 ? DailyCarButtonPath : CarButtonPath;
}

void ObjectsShop::OnCreate() {
  _animation.value = -2.5f;
  _animation.duration = 1;
  _animation.interval = 2;
  float heights = 0;
  if (Config* config = Manager::Config()) {
    for (size_t i = 0; i < config->objects.size(); ++i) {
      ObjectData& data = config->objects[i];
      std::string path = GetButtonPath(data);
      // A daily car's own button may be missing from a build: the plain button stands in.
      if (!gm::Resources::Exists(path)) path = CarButtonPath;
      gm::SceneObject* o =
          gm::Resources::Exists(path) ? gm::Resources::Instantiate(path, container.Get()) : nullptr;
      ObjectButton* button = o ? o->GetComponent<ObjectButton>() : nullptr;
      if (!button) {
        gm::Console::Error("ObjectsShop: template '" + path + "' makes no car button");
        if (o) gm::SceneObject::Destroy(o);
        continue;
      }
      o->SetName("car_" + std::to_string(i));
      // Prices are written here once.
      button->BindValues(data);
      // A car whose template failed is skipped, so later buttons sit at a lower position than
      // their id. Code that needs the car must go through the id.
      button->id = static_cast<int>(i);
      o->transform().SetLocalPosition({0, 0, 0});
      o->transform().SetLocalRotation(gm::Rotation::Identity());
      o->transform().SetLocalScale({1, 1, 1});
      if (auto* rt = dynamic_cast<gm::RectTransform*>(&o->transform())) {
        // Laid out top down, a gap above each button.
        rt->SetAnchors({0.5f, 1}, {0.5f, 1});
        rt->SetPivot({0.5f, 1});
        // The current button is not in _buttons yet, hence the + 1. With two buttons 150 high and
        // a spacing of 30, the first sits at -30 and the second at -(60 + 150) = -210.
        rt->SetAnchoredPosition({0, -(Spacing * static_cast<float>(_buttons.size() + 1) + heights)});
        heights += rt->sizeDelta().y;
      }
      _buttons.emplace_back(button);
    }
  }
  UpdateButtons();
  // One gap more than there are buttons, for the space below the last: the two buttons above give
  // 3 * 30 + 300 = 390.
  if (gm::RectTransform* c = container.Get())
    c->SetSizeDelta({c->sizeDelta().x, static_cast<float>(_buttons.size() + 1) * Spacing + heights});
  if (Scroller* s = dragNotifier.Get())
    _dragSubscription = s->onBeginDrag.Subscribe([this] { EndFocus(); }, this);
}

void ObjectsShop::OnDestroy() {
  if (Scroller* s = dragNotifier.Get()) s->onBeginDrag.Unsubscribe(_dragSubscription);
}

void ObjectsShop::Show(std::function<void()> onComplete) {
  UpdateButtons();
  SetActive(true, false, std::move(onComplete));
}

void ObjectsShop::Hide(bool immediate) {
  // A shake can be cut off at an angle, so the buttons are set upright.
  for (auto& b : _buttons)
    if (b) b->transform().SetLocalRotation(gm::Rotation::Identity());
  _animation.Stop();
  EndFocus();
  SetActive(false, immediate);
}

// Clearing the scheduled time as well keeps OnUpdate from starting the focus a second time.
void ObjectsShop::BeginFocus() {
  _focusAt = -1;
  _focus = true;
}

void ObjectsShop::EndFocus() {
  _focusAt = -1;
  _focus = false;
}

// Picks the target in list order. An affordable, untried daily car wins, the last one if there are
// several. Otherwise the first hit counts: an affordable car with no record, or, at the first
// ordinary car that is too dear, the last affordable one before it. With cars 0 and 1 affordable
// and already played and car 2 too dear, the target is 1.
void ObjectsShop::UpdateButtons() {
  Config* config = Manager::Config();
  bool found = false;
  int lastAvailable = 0;
  _targetIndex = 0;
  for (size_t i = 0; i < _buttons.size(); ++i) {
    ObjectButton* b = _buttons[i].Get();
    if (!b || !config || b->id < 0 || b->id >= static_cast<int>(config->objects.size())) continue;
    ObjectData& data = config->objects[static_cast<size_t>(b->id)];
    b->Bind(data);
    int index = static_cast<int>(i);
    bool available = b->Available();
    if (available) lastAvailable = index;
    if (data.dailyExclusive && available && data.Attempt().Value() == 0) {
      // A daily car waiting to be tried wins over everything before it.
      _targetIndex = index;
      found = true;
    } else if (!found) {
      if (available && std::ceil(data.Record().Value() * 100) == 0) {
        _targetIndex = index;
        found = true;
      } else if (!available && !data.dailyExclusive) {
        _targetIndex = lastAvailable;
        found = true;
      }
    }
  }
  if (!found) _targetIndex = lastAvailable;
  _animation.Stop();
  _focus = false;
  _focusAt = -1;
  for (auto& b : _buttons)
    if (b) b->transform().SetLocalRotation(gm::Rotation::Identity());
  ObjectButton* target = _targetIndex < static_cast<int>(_buttons.size())
                             ? _buttons[static_cast<size_t>(_targetIndex)].Get()
                             : nullptr;
  // If nothing is affordable the target is still 0, but that car is neither scrolled to nor
  // shaken.
  if (target && target->Available()) {
    _animation.Play(FocusDelay);
    _focusAt = gm::Time::time() + FocusDelay;
  }
}

// Turns the list position into a scroll position, where 1 is the top: with five cars, position 1
// gives 1 - 1/4 = 0.75.
float ObjectsShop::FocusTarget() const {
  // With one car (or none) there is nowhere to scroll: the top, never a division by zero.
  int count = static_cast<int>(_buttons.size());
  if (count <= 1) return 1;
  return 1 - gm::Mathf::Clamp01(static_cast<float>(_targetIndex) / static_cast<float>(count - 1));
}

void ObjectsShop::OnUpdate() {
  float now = gm::Time::time();
  if (_focusAt >= 0 && now >= _focusAt) {
    _focusAt = -1;
    _focus = true;
  }
  // Covers a share of the remaining distance each frame and does not stop by itself; it holds the
  // list there until EndFocus or UpdateButtons clears the flag.
  if (_focus && scroller) {
    float y = scroller->verticalNormalizedPosition();
    scroller->SetVerticalNormalizedPosition(gm::Mathf::Lerp(y, FocusTarget(), gm::Time::deltaTime() * 5));
  }
  if (_animation.IsPlaying() && _targetIndex < static_cast<int>(_buttons.size()) && now >= *_animation.tick)
    if (ObjectButton* b = _buttons[static_cast<size_t>(_targetIndex)].Get()) {
      // The tick is the start of the current shake. With a duration of 1 and an interval of 2 the
      // car shakes for one second and rests for one, as the tick moves on by the interval once t
      // reaches 1.
      float t = gm::Mathf::Clamp01((now - *_animation.tick) / _animation.duration);
      b->transform().SetLocalEulerAngles({0, 0, shake.Evaluate(t) * _animation.value});
      if (t >= 1) *_animation.tick += _animation.interval;
    }
}

}  // namespace Gearmend
