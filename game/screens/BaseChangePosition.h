#pragma once
#include "game/core/BaseObject.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"

namespace gm {
class RectTransform;
}

namespace Gearmend {

// Moves an interface element away from its authored place while a condition holds (a banner on screen,
// say), and back when it no longer does.
class BaseChangePosition : public BaseObject {
 public:
  gm::Vector2 offset{0, 0};
  // Move up by a tenth of the screen height instead of by offset.
  bool moveTenPercentUp = true;
  // The applied offset, (0, 0) when the element sits in its authored place.
  gm::Event<gm::Vector2> PositionChanged;

  void UpdatePosition();
  gm::Vector2 Offset();
  gm::Vector2 OffsetedPosition();
  gm::Vector2 BasePosition() const { return _basePosition; }
  // The condition under which the offset applies.
  virtual bool CheckCoditions() = 0;

 protected:
  void OnCreate() override;

 private:
  gm::Vector2 _basePosition{0, 0};
  gm::Ref<gm::RectTransform> _rectTransform;
};

}  // namespace Gearmend
