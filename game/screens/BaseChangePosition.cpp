/*
 * Remembers the element's anchored position at creation and places it at that base plus the
 * current offset, or at the base alone. Each update starts from the base, so repeated ones do not
 * add up.
 */
#include "game/screens/BaseChangePosition.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend {

void BaseChangePosition::OnCreate() {
  _rectTransform = rectTransform();
  if (_rectTransform) _basePosition = _rectTransform->anchoredPosition();
  UpdatePosition();
}

gm::Vector2 BaseChangePosition::Offset() {
  if (!moveTenPercentUp) return offset;
  gm::Engine* engine = gm::Engine::Current();
  float height = engine ? static_cast<float>(engine->screenHeight()) : 0;
  // Anchored positions are in canvas units, not pixels: a tenth of the screen is scaled back to them.
  gm::Canvas* canvas = sceneObject().GetComponentInParent<gm::Canvas>();
  float scale = canvas ? canvas->scaleFactor() : 1;
  // A screen 2000 pixels high at scale 2 gives 2000 * 0.1 / 2 = 100 units. A scale of 0 or less
  // counts as 1.
  return {0, height * 0.1f / (scale > 0 ? scale : 1)};
}

gm::Vector2 BaseChangePosition::OffsetedPosition() {
  return _basePosition + Offset();
}

void BaseChangePosition::UpdatePosition() {
  bool moved = CheckCoditions();
  gm::Vector2 applied = moved ? Offset() : gm::Vector2(0, 0);
  if (_rectTransform) _rectTransform->SetAnchoredPosition(_basePosition + applied);
  PositionChanged.Raise(applied);
}

}  // namespace Gearmend
