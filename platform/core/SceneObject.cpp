/*
 * Maintains the scene tree. Objects own their components, while the parent and child links live in
 * the transforms, and each object's transform is its first component. A change of activity walks
 * down the tree running component callbacks, which may themselves alter the tree, so the walk
 * re-checks or copies what it iterates. Changes of activity or transform bump the lookup version
 * that Find's cache relies on, and destruction is handed to the engine.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Component.h"
#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/MainThreadQueue.h"
#include "platform/core/Transform.h"

namespace gm {

SceneObject::SceneObject(std::string name) {
  Object::SetName(std::move(name));
  auto t = std::make_unique<Transform>();
  transform_ = t.get();
  t->Attach(this);
  // Set directly because the activation walk skips the transform. The transform must stay at index
  // 0, the slot ReplaceTransform overwrites.
  t->created_ = true;
  components_.push_back(std::move(t));
}

SceneObject::~SceneObject() = default;

int SceneObject::ChildCount() const {
  return transform_->childCount();
}
SceneObject* SceneObject::Child(int index) const {
  Transform* t = transform_->GetChild(index);
  return t ? &t->sceneObject() : nullptr;
}
SceneObject* SceneObject::Parent() const {
  return transform_->parent() ? &transform_->parent()->sceneObject() : nullptr;
}

SceneObject* SceneObject::Create(std::string name, Transform* parent) {
  Engine* e = Engine::Current();
  if (!e) {
    Console::Error("SceneObject::Create without a running engine");
    return nullptr;
  }
  SceneObject* o = e->NewObject(std::move(name));
  if (parent) o->transform().SetParent(parent, false);
  return o;
}

bool SceneObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->sceneObject().activeSelf_) return false;
  return !destroyed_;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active || destroyed_) return;
  bool before = activeInHierarchy();
  activeSelf_ = active;
  LookupChanged();
  bool after = activeInHierarchy();
  // Callbacks run only when the effective state changes: switching an object on under an inactive
  // parent sets its flag and nothing is propagated.
  if (before != after) PropagateActivation(after);
}

void SceneObject::PropagateActivation(bool nowActive) {
  // Components added by a callback during the walk are handled by AddComponent itself.
  for (size_t i = 0; i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c == transform_) continue;
    if (nowActive)
      c->Activate();
    else
      c->Deactivate(true);
    // A callback may have destroyed this object, in which case the walk ends before its children.
    if (destroyed_) return;
  }
  // Copied because callbacks may add, remove or reparent children during the loop.
  std::vector<Transform*> children = transform_->children_;
  for (Transform* child : children) {
    SceneObject& o = child->sceneObject();
    // A child switched off by its own flag is inactive before and after, so its subtree gets no
    // callbacks.
    if (o.activeSelf_ && !o.destroyed_) o.PropagateActivation(nowActive);
  }
}

void SceneObject::SetLayerRecursively(int layer) {
  layer_ = layer;
  for (Transform* child : transform_->children_) child->sceneObject().SetLayerRecursively(layer);
}

int SceneObject::sceneHandle() const {
  const Transform* t = transform_;
  while (t->parent()) t = t->parent();
  return t->sceneObject().sceneHandle_;
}

void SceneObject::SetSceneHandle(int handle) {
  const Transform* t = transform_;
  while (t->parent()) t = t->parent();
  // Only the root's handle is read, so calling this on a child changes the scene of its whole
  // tree.
  t->sceneObject().sceneHandle_ = handle;
}

void SceneObject::AddComponentInternal(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->Attach(this);
  components_.push_back(std::move(c));
  // Registration comes before activation, so the engine already knows the component when its
  // callbacks run. If the object is inactive, activation is left to PropagateActivation.
  if (Engine* e = Engine::Current()) e->RegisterComponent(raw);
  if (activeInHierarchy()) raw->Activate();
}

void SceneObject::ReplaceTransform(std::unique_ptr<Transform> t) {
  Transform* old = transform_;
  // The old transform lives until its slot in components_ is overwritten below, so its pose and
  // links must be copied, and its neighbours redirected, before that.
  t->CopyFrom(*old);
  t->parent_ = old->parent_;
  t->children_ = old->children_;
  for (Transform* child : t->children_) child->parent_ = t.get();
  if (old->parent_)
    for (auto& sibling : old->parent_->children_)
      if (sibling == old) sibling = t.get();
  // Unlinks the old transform, so it no longer refers to the tree when it is destroyed.
  old->parent_ = nullptr;
  old->children_.clear();
  t->Attach(this);
  t->created_ = true;
  transform_ = t.get();
  transform_->MarkLayoutDirty();  // a new rectangle under a laid-out parent still needs placing
  components_[0] = std::move(t);
  LookupChanged();
}

bool SceneObject::IsPendingDestroy(const Component* c) {
  return c->pendingDestroy_ || c->destroyed_;
}

void SceneObject::RemoveComponent(Component* c) {
  // Erasing the owning pointer destroys the component, so c must not be used afterwards.
  std::erase_if(components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
}

void SceneObject::Destroy(Object* object) {
  if (!object) return;
  // Without a running engine the request is dropped.
  if (Engine* e = Engine::Current()) e->QueueDestroy(object);
}

void SceneObject::DestroyImmediate(Object* object) {
  if (!object) return;
  if (Engine* e = Engine::Current()) e->DestroyNow(object);
}

// Only reached through active parents, so the object's own flags decide whether it is active in the
// hierarchy.
SceneObject* SceneObject::FindIn(SceneObject* o, const std::string& name) {
  if (!o->activeSelf() || o->destroyed_) return nullptr;
  // An object awaiting deferred destruction is not returned, though its children are still
  // searched.
  if (o->Name() == name && !o->IsDestroyed()) return o;
  for (int i = 0; i < o->transform().childCount(); ++i)
    if (auto* f = FindIn(&o->transform().GetChild(i)->sceneObject(), name)) return f;
  return nullptr;
}

SceneObject* SceneObject::Find(const std::string& name) {
  Engine* e = Engine::Current();
  if (!e) return nullptr;
  // The cache has no lock, so other threads walk the scene each time.
  const bool cached = !e->options().straightforward && MainThreadQueue::IsMainThread();
  SceneObject* found = nullptr;
  if (cached && e->ObjectLookups().Get(name, found)) return found;
  // Searches depth first, so among duplicate names a parent wins over its descendants and an
  // earlier root over a later one.
  for (SceneObject* root : e->RootObjects())
    if ((found = FindIn(root, name))) break;
  // A failed search is stored too, so asking repeatedly for a missing name does not repeat the
  // walk.
  if (cached) e->ObjectLookups().Put(name, found);
  return found;
}

}  // namespace gm
