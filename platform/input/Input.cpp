/*
 * Turns queued pointer events into per-frame state. Feed only appends; OnInput, run once per
 * frame, applies events and leaves flags, position and phase standing until its next run. The
 * static getters read that state from the current engine and fall back to neutral values without
 * one, whereas Get needs an engine to exist.
 */
#include "platform/input/Input.h"

#include "platform/core/Engine.h"

namespace gm {

namespace {
Input* Current() {
  Engine* e = Engine::Current();
  return e ? e->FindSystem<Input>() : nullptr;
}
}  // namespace

Input& Input::Get() {
  return Engine::Current()->System<Input>();
}

void Input::Feed(const PointerEvent& e) {
  queue_.push_back(e);
}

void Input::OnInput() {
  down_ = up_ = false;
  Vector2 before = position_;
  while (!queue_.empty()) {
    PointerEvent e = queue_.front();
    // Moves do not count as transitions. With Down, Move, Up queued, the first frame applies Down
    // and Move, and Up stays at the front for the second.
    bool transition = e.kind != PointerEvent::Kind::Move;
    // A second press or release waits for the next frame.
    if (transition && (down_ || up_)) break;
    queue_.pop_front();
    // A press while held or a release while not held is dropped whole: its position is ignored, no
    // listener hears it, and it does not use up the frame's one transition.
    if (e.kind == PointerEvent::Kind::Down && held_) continue;
    if (e.kind == PointerEvent::Kind::Up && !held_) continue;
    position_ = e.position;
    if (e.kind == PointerEvent::Kind::Down) {
      held_ = true;
      down_ = true;
    } else if (e.kind == PointerEvent::Kind::Up) {
      held_ = false;
      up_ = true;
    }
    pointerEvent.Raise(e);
  }
  // A press or release outranks movement, so a frame with Down and then Move reports Began.
  if (down_)
    phase_ = TouchPhase::Began;
  else if (up_)
    phase_ = TouchPhase::Ended;
  else if (held_)
    phase_ = position_ != before ? TouchPhase::Moved : TouchPhase::Stationary;
  else
    phase_ = TouchPhase::None;
}

bool Input::GetPointer() {
  Input* i = Current();
  return i && i->held_;
}
bool Input::GetPointerDown() {
  Input* i = Current();
  return i && i->down_;
}
bool Input::GetPointerUp() {
  Input* i = Current();
  return i && i->up_;
}
Vector2 Input::pointerPosition() {
  Input* i = Current();
  return i ? i->position_ : Vector2(0, 0);
}
TouchPhase Input::phase() {
  Input* i = Current();
  return i ? i->phase_ : TouchPhase::None;
}
int Input::touchCount() {
  // The release frame still counts one touch, matching the Ended phase.
  Input* i = Current();
  return i && (i->held_ || i->up_) ? 1 : 0;
}
bool Input::multiTouchEnabled() {
  Input* i = Current();
  return i ? i->multiTouch_ : true;
}
void Input::SetMultiTouchEnabled(bool enabled) {
  Get().multiTouch_ = enabled;
}

}  // namespace gm
