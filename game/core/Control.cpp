/*
 * Keeps the finger state as class-wide statics and passes each change to listeners. SetInput hands
 * press and release to Report, which stores the state and then raises OnInputChange, while
 * ResetInput ends a press without a report from the surface. Position builds the tool point from
 * the raw pointer and the cached centre. ResetState, entered in the static-state registry, also
 * drops the listeners.
 */
#include "game/core/Control.h"

#include "platform/core/Engine.h"
#include "platform/core/StaticRegistry.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

namespace Gearmend {

gm::Event<bool> Control::OnInputChange;
bool Control::Input = false;
std::optional<gm::Vector3> Control::_screenCenter;
float Control::_inputTime = 0;

namespace {
const bool registered = gm::StaticRegistry::Register([] { Control::ResetState(); });
}  // namespace

void Control::ResetState() {
  OnInputChange.Clear();
  Input = false;
  _screenCenter.reset();
  _inputTime = 0;
}

void Control::SetInput(bool active) {
  Report(active);
}

void Control::Report(bool active) {
  // Only a press stamps the time, so TimeSinceLastInput counts from the last press, not from the
  // release.
  if (active) _inputTime = gm::Time::time();
  // Set before the event, so a listener that reads Input sees the new value.
  Input = active;
  OnInputChange.Raise(active);
}

void Control::ResetInput() {
  Input = false;
  OnInputChange.Raise(false);
}

gm::Vector3 Control::ScreenCenter() {
  if (!_screenCenter) {
    gm::Engine* e = gm::Engine::Current();
    float w = e ? static_cast<float>(e->screenWidth()) : 0;
    float h = e ? static_cast<float>(e->screenHeight()) : 0;
    _screenCenter = gm::Vector3(w * 0.5f, h * 0.5f, 0);
  }
  return *_screenCenter;
}

gm::Vector3 Control::Position() {
  gm::Vector2 pointer = gm::Input::pointerPosition();
  gm::Vector3 p(pointer.x, pointer.y, 0);
  gm::Vector3 c = ScreenCenter();
  gm::Engine* e = gm::Engine::Current();
  float h = e ? static_cast<float>(e->screenHeight()) : 0;
  // On a 1000 by 2000 screen a pointer at (700, 1000) gives x = 500 + 200 × 1.25 = 750 and y =
  // 1000 + 250 = 1250.
  return c + (p - c) * 1.25f + gm::Vector3(0, h * 0.125f, 0);
}

float Control::TimeSinceLastInput() {
  return gm::Time::time() - _inputTime;
}

}  // namespace Gearmend
