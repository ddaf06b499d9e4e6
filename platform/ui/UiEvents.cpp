/*
 * Turns pointer events from Input into handler calls, and finds elements by screen point or by
 * name. One press is tracked at a time: Down picks the target and its press, click and drag
 * handlers, Move may turn the press into a drag, and Up delivers the release, a click if still due
 * and the end of a drag, then forgets the handlers. Move and Up do nothing without a press.
 * Handlers are fetched from their Ref at each step and checked for null.
 */
#include "platform/ui/UiEvents.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/SceneObject.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PanelGroup.h"
#include "platform/ui/RectTransform.h"

namespace gm {

UiEvents::UiEvents() {
  subscription_ = Input::Get().pointerEvent.Subscribe([this](const PointerEvent& e) { OnPointer(e); });
}

UiEvents::~UiEvents() {
  // The callback captures this object, so it must not stay subscribed. The engine or the input
  // system may be absent by now, hence both checks.
  if (Engine* e = Engine::Current())
    if (Input* in = e->FindSystem<Input>()) in->pointerEvent.Unsubscribe(subscription_);
}

UiEvents& UiEvents::Get() {
  return Engine::Current()->System<UiEvents>();
}

std::vector<Graphic*> UiEvents::RaycastAll(Vector2 p) {
  std::vector<Graphic*> hits;
  Engine* e = Engine::Current();
  if (!e) return hits;
  CanvasSystem& cs = e->System<CanvasSystem>();
  // Brings the rectangles up to date before they are tested.
  cs.Layout();
  for (Canvas* c : cs.RootCanvases()) {
    cs.ForEachGraphic(*c, [&](Graphic& g, const Rect* clip) {
      if (!g.raycastTarget() || !g.sceneObject().activeInHierarchy()) return;
      if (clip && !clip->Contains(p)) return;
      if (!PanelGroup::TouchesAllowed(g.sceneObject())) return;
      RectTransform* rt = g.rectTransform();
      if (rt && rt->ContainsScreenPoint(p)) hits.push_back(&g);
    });
  }
  // Graphics are visited from back to front; reversing puts the topmost first, which Raycast
  // relies on.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

Graphic* UiEvents::Raycast(Vector2 p) {
  auto hits = RaycastAll(p);
  return hits.empty() ? nullptr : hits.front();
}

bool UiEvents::IsPointerOverElement() {
  return Raycast(Input::pointerPosition()) != nullptr;
}

template <class Pred>
PointerHandler* UiEvents::FindHandler(Graphic* target, Pred pred) {
  if (!target) return nullptr;
  // A disabled handler is passed over and the search goes on upwards. On one object, the first
  // matching component wins.
  for (SceneObject* o = &target->sceneObject(); o; o = o->Parent())
    for (PointerHandler* h : o->GetComponents<PointerHandler>())
      if (h->isActiveAndEnabled() && pred(*h)) return h;
  return nullptr;
}

void UiEvents::OnPointer(const PointerEvent& e) {
  switch (e.kind) {
    case PointerEvent::Kind::Down:
      Down(e.position);
      break;
    case PointerEvent::Kind::Move:
      Move(e.position);
      break;
    case PointerEvent::Kind::Up:
      Up(e.position);
      break;
  }
}

void UiEvents::Down(Vector2 p) {
  Graphic* target = Raycast(p);
  pressed_ = true;
  dragging_ = false;
  // Up leaves this as it is, so it still answers for the last press until the next one.
  pressOnElement_ = target != nullptr;
  pressTarget_ = target;
  data_ = PointerData{p, p, {0, 0}, target};
  // The searches are separate, so one press can serve several objects: a button inside a scroll
  // view takes the click while the scroll view takes the drag.
  pressHandler_ = FindHandler(target, [](PointerHandler& h) { return h.handlesPress(); });
  clickHandler_ = FindHandler(target, [](PointerHandler& h) { return h.handlesClick(); });
  dragHandler_ = FindHandler(target, [](PointerHandler& h) { return h.handlesDrag(); });
  eligibleForClick_ = clickHandler_.Get() != nullptr;
  if (PointerHandler* h = pressHandler_.Get()) h->OnPointerDown(data_);
}

void UiEvents::Move(Vector2 p) {
  if (!pressed_) return;
  data_.delta = p - data_.position;
  data_.position = p;
  PointerHandler* drag = dragHandler_.Get();
  // Distance counts from the press point, not the last event: with the threshold at 10, two moves
  // of 6 pixels the same way start the drag on the second.
  if (!dragging_ && drag && glm::length(p - data_.pressPosition) >= dragThreshold_) {
    dragging_ = true;
    eligibleForClick_ = false;
    drag->OnBeginDrag(data_);
  }
  // The event that starts a drag also reaches OnDrag, with the same data as OnBeginDrag.
  if (dragging_ && drag) drag->OnDrag(data_);
}

void UiEvents::Up(Vector2 p) {
  if (!pressed_) return;
  data_.delta = p - data_.position;
  data_.position = p;
  pressed_ = false;
  if (PointerHandler* h = pressHandler_.Get()) h->OnPointerUp(data_);
  if (eligibleForClick_) {
    PointerHandler* click = clickHandler_.Get();
    Graphic* now = Raycast(p);
    // Handlers are compared, not graphics, so pressing a button's label and releasing on its icon
    // still clicks.
    if (click && FindHandler(now, [](PointerHandler& h) { return h.handlesClick(); }) == click)
      click->OnPointerClick(data_);
  }
  if (dragging_)
    if (PointerHandler* d = dragHandler_.Get()) d->OnEndDrag(data_);
  dragging_ = false;
  eligibleForClick_ = false;
  pressTarget_.Reset();
  pressHandler_.Reset();
  clickHandler_.Reset();
  dragHandler_.Reset();
}

namespace {
// Whether the ancestors of o (nearest first) include the path's segments, last segment nearest.
bool UnderPath(SceneObject& o, const std::vector<std::string>& segments) {
  // For a/b/c on an object c, want starts at 2; an ancestor b makes it 1, an a above that 0, and
  // other names between are skipped. Segments must not be empty.
  size_t want = segments.size() - 1;  // the last segment is o itself
  for (Transform* t = o.transform().parent(); t && want > 0; t = t->parent())
    if (t->sceneObject().Name() == segments[want - 1]) --want;
  return want == 0;
}

SceneObject* FindActive(SceneObject& o, const std::vector<std::string>& segments) {
  // An inactive object ends the search of its whole subtree, so whatever is found has only active
  // ancestors.
  if (!o.activeSelf() || o.IsDestroyed()) return nullptr;
  // Plain transforms never match, but their children are still searched.
  if (o.Name() == segments.back() && o.transform().isRect() && UnderPath(o, segments)) return &o;
  for (int i = 0; i < o.transform().childCount(); ++i)
    if (SceneObject* f = FindActive(o.transform().GetChild(i)->sceneObject(), segments)) return f;
  return nullptr;
}
}  // namespace

SceneObject* UiEvents::FindElement(const std::string& name) {
  Engine* e = Engine::Current();
  if (!e || name.empty()) return nullptr;
  std::vector<std::string> segments;
  size_t start = 0;
  for (size_t slash; (slash = name.find('/', start)) != std::string::npos; start = slash + 1)
    segments.push_back(name.substr(start, slash - start));
  segments.push_back(name.substr(start));
  // A leading, trailing or doubled slash leaves an empty segment, and the lookup finds nothing.
  for (const std::string& s : segments)
    if (s.empty()) return nullptr;
  const bool cached = !e->options().straightforward && MainThreadQueue::IsMainThread();
  SceneObject* found = nullptr;
  if (cached && e->ElementLookups().Get(name, found)) return found;
  for (SceneObject* root : e->RootObjects())
    if ((found = FindActive(*root, segments))) break;
  // A failed search is stored too, as null, so a true result from Get can still mean no element.
  if (cached) e->ElementLookups().Put(name, found);
  return found;
}

bool UiEvents::CenterOf(const std::string& name, Vector2& out) {
  SceneObject* o = FindElement(name);
  if (!o) return false;
  Canvas::ForceUpdateCanvases();
  // The cast holds because FindActive returns only objects whose transform is a rectangle.
  out = static_cast<RectTransform&>(o->transform()).ScreenCenter();
  return true;
}

// The press goes through the usual raycast, so an element covering the centre receives it instead.
// True means the named element was found, not that it was clicked.
bool UiEvents::ClickByName(const std::string& name) {
  Vector2 c;
  if (!CenterOf(name, c)) return false;
  Input& in = Input::Get();
  in.PointerDown(c);
  in.PointerUp(c);
  return true;
}

}  // namespace gm
