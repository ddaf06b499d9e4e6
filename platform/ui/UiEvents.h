#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"
#include "platform/input/PointerEvent.h"
#include "platform/ui/PointerHandler.h"

namespace gm {

class Graphic;
class SceneObject;

// Routes the pointer (platform/input's events) to the interface: a press goes to the topmost raycast target
// under it (later canvases and later elements in the hierarchy are on top; panel groups that do not block
// touches let it through), and from there up the hierarchy to the nearest press, click and drag handlers.
// A release over the same click handler, without a drag, is a click. Moving past the drag threshold starts
// a drag when there is a drag handler (and cancels the click).
class UiEvents : public EngineSystem {
 public:
  UiEvents();
  ~UiEvents() override;
  static UiEvents& Get();

  // Raycast targets under a screen point, topmost first.
  std::vector<Graphic*> RaycastAll(Vector2 screenPoint);
  Graphic* Raycast(Vector2 screenPoint);
  // Whether the pointer is over an interface element now, and whether the current press began on one.
  bool IsPointerOverElement();
  bool pressBeganOnElement() const { return pressOnElement_; }
  Graphic* pressTarget() const { return pressTarget_.Get(); }

  float dragThreshold() const { return dragThreshold_; }
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels; }

  // Finds the active object by name and presses and releases the pointer at the centre of its rectangle
  // through the input layer (the release lands in the next frame). False when there is no such element.
  static bool ClickByName(const std::string& name);
  // The screen centre of a named active element's rectangle.
  static bool CenterOf(const std::string& name, Vector2& out);
  // The first active interface element of that name. A path "panel/button" names an element under an
  // ancestor called panel (any depth; each segment an ancestor of the next), for names that repeat.
  static SceneObject* FindElement(const std::string& name);

 private:
  void OnPointer(const PointerEvent& e);
  void Down(Vector2 p);
  void Move(Vector2 p);
  void Up(Vector2 p);
  template <class Pred>
  static PointerHandler* FindHandler(Graphic* target, Pred pred);

  uint64_t subscription_ = 0;
  float dragThreshold_ = 10;
  bool pressed_ = false, dragging_ = false, eligibleForClick_ = false, pressOnElement_ = false;
  PointerData data_;
  Ref<Graphic> pressTarget_;
  Ref<PointerHandler> pressHandler_, clickHandler_, dragHandler_;
};

}  // namespace gm
