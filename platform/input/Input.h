#pragma once
#include <deque>

#include "platform/core/EngineSystem.h"
#include "platform/core/Event.h"
#include "platform/input/PointerEvent.h"

namespace gm {

// The one pointer (a finger, or the mouse in the window). Automation scripts and the window feed events;
// each frame's input step applies queued moves and at most one press or release, so a press and a release
// queued together span two frames, as a real tap does.
class Input : public EngineSystem {
 public:
  static Input& Get();

  void Feed(const PointerEvent& e);
  void PointerDown(Vector2 position) { Feed({PointerEvent::Kind::Down, position}); }
  void PointerMove(Vector2 position) { Feed({PointerEvent::Kind::Move, position}); }
  void PointerUp(Vector2 position) { Feed({PointerEvent::Kind::Up, position}); }

  // State of this frame.
  static bool GetPointer();      // held
  static bool GetPointerDown();  // pressed this frame
  static bool GetPointerUp();    // released this frame
  static Vector2 pointerPosition();
  static TouchPhase phase();
  static int touchCount();
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool enabled);

  // Raised during the input step for every applied event (the interface's event system listens).
  Event<const PointerEvent&> pointerEvent;

  void OnInput() override;

 private:
  std::deque<PointerEvent> queue_;
  bool held_ = false, down_ = false, up_ = false;
  Vector2 position_{0, 0};
  TouchPhase phase_ = TouchPhase::None;
  bool multiTouch_ = true;
};

}  // namespace gm
