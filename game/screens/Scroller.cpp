/*
 * Passes the scroll view's drag start on as an event without arguments, keeping the subscription
 * id so that destruction can remove the handler.
 */
#include "game/screens/Scroller.h"

#include "platform/core/SceneObject.h"
#include "platform/ui/ScrollView.h"

namespace Gearmend {

void Scroller::OnCreate() {
  _view = GetComponent<gm::ScrollView>();
  if (gm::ScrollView* v = _view.Get())
    _subscription = v->beginDrag.Subscribe([this](const gm::PointerData&) { onBeginDrag.Raise(); }, this);
}

void Scroller::OnDestroy() {
  if (gm::ScrollView* v = _view.Get()) v->beginDrag.Unsubscribe(_subscription);
}

}  // namespace Gearmend
