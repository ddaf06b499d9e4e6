#pragma once
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace gm {

class Transform;

// A node of the scene: a name, an active flag, a layer, a transform with children, and components.
class SceneObject : public Object {
 public:
  // Creates an object in the current engine, in the active scene (or under parent).
  static SceneObject* Create(std::string name, Transform* parent = nullptr);
  ~SceneObject() override;

  Transform& transform() const { return *transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const;
  void SetActive(bool active);

  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }
  void SetLayerRecursively(int layer);
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }

  // The scene this object belongs to (roots carry it; children report their root's).
  int sceneHandle() const;
  void SetSceneHandle(int handle);

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    AddComponentInternal(std::move(c));
    return raw;
  }
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsPendingDestroy(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !IsPendingDestroy(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }
  // Hierarchy shortcuts that do not need the transform's definition.
  int ChildCount() const;
  SceneObject* Child(int index) const;
  SceneObject* Parent() const;

  // Swaps the transform for a subclass (a UI rect), keeping pose, parent, children and sibling index.
  template <class T>
  T& UseTransform() {
    auto t = std::make_unique<T>();
    T& ref = *t;
    ReplaceTransform(std::move(t));
    return ref;
  }

  // Deferred: takes effect at the end of the frame. Works on scene objects and components.
  static void Destroy(Object* object);
  static void DestroyImmediate(Object* object);
  bool IsDestroyed() const { return destroyed_ || pendingDestroy_; }

  // The first active object with this name in the engine, or null.
  static SceneObject* Find(const std::string& name);

 private:
  friend class Engine;
  friend class Transform;
  explicit SceneObject(std::string name);

  void AddComponentInternal(std::unique_ptr<Component> c);
  void ReplaceTransform(std::unique_ptr<Transform> t);
  static bool IsPendingDestroy(const Component* c);
  static SceneObject* FindIn(SceneObject* o, const std::string& name);
  // Lifecycle propagation when the effective activity of this subtree changes.
  void PropagateActivation(bool nowActive);
  void RemoveComponent(Component* c);

  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  int layer_ = 0;
  std::string tag_;
  int sceneHandle_ = 0;
  bool destroyed_ = false;
  bool pendingDestroy_ = false;
};

}  // namespace gm

namespace gm {

template <class T>
T* Component::GetComponent() const {
  return object_->GetComponent<T>();
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (int i = 0; i < ChildCount(); ++i)
    if (auto* t = Child(i)->template GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  for (T* t : GetComponents<T>()) out.push_back(t);
  for (int i = 0; i < ChildCount(); ++i)
    for (T* t : Child(i)->template GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  for (const SceneObject* o = this; o; o = o->Parent())
    if (auto* c = o->template GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace gm

#include "platform/core/Transform.h"
