#include "game/core/TouchSurface.h"

#include "game/core/Control.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace Gearmend {

TouchSurface* TouchSurface::Build(gm::Transform* parent) {
  gm::RectTransform& root = gm::RectTransform::Create(CanvasName, parent);
  auto* canvas = root.sceneObject().AddComponent<gm::Canvas>();
  canvas->SetReferenceResolution({1080, 1920});
  canvas->SetSortingOrder(0);

  gm::RectTransform& area = gm::RectTransform::Create(ObjectName, &root);
  area.Stretch();
  // Fully transparent: it only has to be hit by the event system's raycast.
  area.sceneObject().AddComponent<gm::Image>()->SetColor(gm::Color(0, 0, 0, 0));
  auto* surface = area.sceneObject().AddComponent<TouchSurface>();
  surface->control = area.sceneObject().AddComponent<Control>();
  return surface;
}

void TouchSurface::OnPointerDown(const gm::PointerData&) {
  _held = true;
  Report(true);
}

void TouchSurface::OnPointerUp(const gm::PointerData&) {
  // The event system also hands the release of a press to a surface switched off meanwhile, which has
  // already let go.
  if (!_held) return;
  _held = false;
  Report(false);
}

void TouchSurface::OnDisable() {
  if (!_held) return;
  _held = false;
  Report(false);
}

void TouchSurface::Report(bool active) {
  Control* c = control.Get();
  if (!c) c = GetComponent<Control>();
  if (c)
    c->SetInput(active);
  else
    Control::Report(active);
}

}  // namespace Gearmend
