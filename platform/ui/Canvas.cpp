/*
 * Ties a canvas to the engine: creation ensures a RectTransform, and enabling and disabling add it
 * to and remove it from the CanvasSystem. The scale is computed from the current screen size on
 * each call, so a resize needs no notice.
 */
#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvents.h"

namespace gm {

Camera* Canvas::camera() const {
  return camera_.Get();
}

void Canvas::SetCamera(Camera* c) {
  camera_ = c;
}

float Canvas::ScaleFor(int w, int h) const {
  if (reference_.x <= 0 || reference_.y <= 0 || w <= 0 || h <= 0) return 1;
  float lw = std::log2(static_cast<float>(w) / reference_.x);
  float lh = std::log2(static_cast<float>(h) / reference_.y);
  // Blending logarithms lets opposite ratios cancel: at 2160x960 against 1080x1920 they are 1 and
  // -1, and a match of 0.5 gives scale 1, where a plain average of 2 and 0.5 would give 1.25.
  return std::exp2(lw + (lh - lw) * match_);
}

float Canvas::scaleFactor() const {
  Engine* e = Engine::Current();
  return e ? ScaleFor(e->screenWidth(), e->screenHeight()) : 1;
}

RectTransform& Canvas::rectTransform() const {
  // The unchecked cast relies on OnCreate having put a RectTransform in place.
  return static_cast<RectTransform&>(transform());
}

bool Canvas::isRoot() const {
  for (SceneObject* o = sceneObject().Parent(); o; o = o->Parent())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

void Canvas::OnCreate() {
  if (!transform().isRect()) sceneObject().UseTransform<RectTransform>();
}

void Canvas::OnEnable() {
  if (Engine* e = Engine::Current()) {
    e->System<CanvasSystem>().AddCanvas(this);
    e->System<UiEvents>();
  }
}

void Canvas::OnDisable() {
  if (Engine* e = Engine::Current())
    if (CanvasSystem* s = e->FindSystem<CanvasSystem>()) s->RemoveCanvas(this);
}

void Canvas::ForceUpdateCanvases() {
  if (Engine* e = Engine::Current()) e->System<CanvasSystem>().Layout();
}

}  // namespace gm
