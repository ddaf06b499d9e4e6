/*
 * Keeps the registered canvases, fits each root canvas to the screen and turns its graphics into
 * quads. BuildOverlay runs Layout, picks roots with RootCanvases and walks each through
 * ForEachGraphic and Visit, whose callback fills the batch. Roots come either from a walk of the
 * scene tree (the straightforward option) or from the registered list. The second way is cached in
 * roots_ under canvasesVersion_ and the engine's hierarchy version, so a change to canvases_ must
 * also raise canvasesVersion_.
 */
#include "platform/ui/CanvasSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/core/TreeOrder.h"
#include "platform/render/Camera.h"
#include "platform/render/QuadBatch.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace gm {

namespace {
void FindCanvases(SceneObject& o, std::vector<Canvas*>& out) {
  // An inactive object hides its whole subtree. A disabled canvas does not end the search, so an
  // enabled canvas below it can become a root.
  if (!o.activeSelf()) return;
  if (auto* c = o.GetComponent<Canvas>(); c && c->enabled()) {
    out.push_back(c);
    return;  // nested canvases belong to this one
  }
  for (int i = 0; i < o.ChildCount(); ++i) FindCanvases(*o.Child(i), out);
}
}  // namespace

CanvasSystem::CanvasSystem() {
  Renderer::Get().AddOverlay(this);
}

CanvasSystem::~CanvasSystem() {
  // Looks the renderer up step by step, since at teardown either lookup may give null; then there
  // is nothing to unregister from.
  if (Engine* e = Engine::Current())
    if (Renderer* r = e->FindSystem<Renderer>()) r->RemoveOverlay(this);
}

void CanvasSystem::AddCanvas(Canvas* canvas) {
  // A repeated add leaves the version alone, so the cached roots stay valid.
  if (std::find(canvases_.begin(), canvases_.end(), canvas) != canvases_.end()) return;
  canvases_.push_back(canvas);
  ++canvasesVersion_;
}

void CanvasSystem::RemoveCanvas(Canvas* canvas) {
  if (std::erase(canvases_, canvas)) ++canvasesVersion_;
}

const std::vector<Canvas*>& CanvasSystem::RootsInTreeOrder() const {
  Engine* e = Engine::Current();
  uint64_t tree = e ? e->hierarchyVersion() : 0;
  // Both stamps start at ~0 while canvasesVersion_ starts at 0, so the first call rebuilds the
  // list.
  if (rootsVersion_ == canvasesVersion_ && rootsTree_ == tree) return roots_;
  rootsVersion_ = canvasesVersion_;
  rootsTree_ = tree;
  roots_.clear();
  for (Canvas* c : canvases_) {
    // Nested canvases belong to the enabled one above them.
    bool nested = false;
    for (SceneObject* o = c->sceneObject().Parent(); o && !nested; o = o->Parent())
      for (Canvas* above : canvases_)
        if (&above->sceneObject() == o) nested = true;
    if (!nested) roots_.push_back(c);
  }
  TreeOrder::Sort(roots_);
  return roots_;
}

std::vector<Canvas*> CanvasSystem::RootCanvases() const {
  std::vector<Canvas*> out;
  Engine* e = Engine::Current();
  if (!e) return out;
  if (!e->options().straightforward) {
    // Activity is tested on each call instead of being cached with the roots.
    for (Canvas* c : RootsInTreeOrder())
      if (c->isActiveAndEnabled()) out.push_back(c);
    // The sort must be stable: equal sorting orders keep their tree order. Canvases A(0), B(1),
    // C(0) in tree order come out as A, C, B.
    std::stable_sort(out.begin(), out.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
    return out;
  }
  // The depth-first walk already yields tree order, so this path needs no TreeOrder sort.
  for (SceneObject* root : e->RootObjects()) FindCanvases(*root, out);
  std::stable_sort(out.begin(), out.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
  return out;
}

void CanvasSystem::Layout() {
  Engine* e = Engine::Current();
  if (!e) return;
  int w = e->screenWidth(), h = e->screenHeight();
  for (Canvas* c : RootCanvases()) {
    RectTransform* rt = RectTransform::Of(&c->transform());
    if (!rt) continue;
    // The scale also divides the screen size below. On a 1920x1080 screen with s = 1.5 the
    // rectangle becomes 1280x720 units, centred at (960, 540), and scaling brings it back to the
    // full screen.
    float s = c->ScaleFor(w, h);
    // The canvas covers the screen; its world units are screen pixels.
    // Set only when they differ, so an unchanged canvas keeps its transform stamp.
    const Vector3 scale(s, s, 1);
    const Quaternion upright(1, 0, 0, 0);
    const Vector3 oldScale = rt->localScale();
    const Quaternion oldRotation = rt->localRotation();
    if (std::memcmp(&oldScale, &scale, sizeof scale) != 0) rt->SetLocalScale(scale);
    if (std::memcmp(&oldRotation, &upright, sizeof upright) != 0) rt->SetLocalRotation(upright);
    Vector2 centre(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
    rt->SetLayout({0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, centre,
                  {static_cast<float>(w) / s, static_cast<float>(h) / s});
    if (rt->parent() && rt->position() != Vector3(centre, 0)) {
      // Under a plain object: place it in world space all the same.
      rt->SetPosition(Vector3(centre, 0));
      rt->Refresh();
    }
  }
}

void CanvasSystem::Visit(SceneObject& o, const Rect* clip,
                         const std::function<void(Graphic&, const Rect*)>& f) const {
  if (!o.activeSelf()) return;
  // Holds the narrowed clip for this subtree. Callbacks get a pointer into this stack frame, so
  // they must not keep it after they return.
  Rect own;
  if (auto* m = o.GetComponent<RectMask>(); m && m->enabled()) {
    if (RectTransform* rt = RectTransform::Of(&o.transform())) {
      own = rt->ScreenRect();
      // Nested masks can only shrink the visible area. The result applies to the mask's own
      // graphics as well as its children.
      if (clip) own = own.Intersect(*clip);
      clip = &own;
    }
  }
  for (Graphic* g : o.GetComponents<Graphic>())
    if (g->enabled()) f(*g, clip);
  for (int i = 0; i < o.ChildCount(); ++i) Visit(*o.Child(i), clip, f);
}

void CanvasSystem::ForEachGraphic(Canvas& canvas, const std::function<void(Graphic&, const Rect*)>& f) const {
  if (!canvas.isActiveAndEnabled()) return;
  Visit(canvas.sceneObject(), nullptr, f);
}

void CanvasSystem::BuildOverlay(const Camera* after, int, int, QuadBatch& out) {
  // Laid out again before drawing, so changes made since OnInput are shown. The size arguments are
  // ignored because Layout reads the engine's screen size.
  Layout();
  for (Canvas* c : RootCanvases()) {
    Camera* cam = c->camera();
    bool boundHere = cam && cam->isActiveAndEnabled() && !cam->targetTexture();
    // With a camera given, only canvases bound to it are drawn. With null, the rest are drawn,
    // including those whose camera is disabled or renders to a texture.
    if (after ? (!boundHere || cam != after) : boundHere) continue;
    ForEachGraphic(*c, [&](Graphic& g, const Rect* clip) {
      float alpha = PanelGroup::EffectiveAlpha(g.sceneObject());
      if (alpha <= 0) return;
      if (clip && (clip->width <= 0 || clip->height <= 0)) return;
      // Set for each graphic, because neighbours in the walk may sit under different masks or
      // none.
      out.SetClip(clip != nullptr, clip ? Vector4(clip->x, clip->y, clip->width, clip->height) : Vector4(0));
      Color tint = g.stateTint();
      // Group opacity travels in the tint, which Populate multiplies with the graphic's own
      // colour.
      tint.a *= alpha;
      Matrix4 m = g.transform().localToWorldMatrix();
      float pixelScale = std::abs(g.transform().lossyScale().y);
      g.Populate(out, m, pixelScale, tint);
    });
    // Clears the last graphic's clip so it does not carry over to quads added later.
    out.SetClip(false);
  }
}

}  // namespace gm
