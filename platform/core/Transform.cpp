/*
 * Stores each pose relative to its parent and works out world poses on demand by walking up
 * parent_; no world value is cached here. World setters convert back through the parent into the
 * local fields, and pose changes end in Touch, which takes a new stamp from the shared clock and
 * marks interface rectangles for layout. SetParent moves a transform between a parent's child list
 * and the engine's root list.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/core/Console.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/math/Rotation.h"

#include <glm/gtc/matrix_transform.hpp>

namespace gm {

namespace {
// Divides per axis and gives 0 where the divisor is almost 0, so a parent flattened on one axis
// cannot put infinity or NaN into a local scale.
Vector3 SafeDivide(const Vector3& a, const Vector3& b) {
  auto d = [](float x, float y) { return std::abs(y) < 1e-12f ? 0.0f : x / y; };
  return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
// One clock for every transform, so a stamp is newer than every stamp handed out before it, whichever
// transform it was given to (a cache of a moved child still sees the change after the child is re-parented).
std::atomic<uint64_t> stampClock{0};

// Stamps start at 1, above the 0 that changeStamp starts from. Relaxed order is enough because
// only the number itself must be unique and rising; it publishes no other data.
uint64_t Tick() {
  return stampClock.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace

Transform::Transform() : stamp_(Tick()) {}

Transform::Transform(bool isRect) : stamp_(Tick()), isRect_(isRect) {}

void Transform::SetLocalPositionIfChanged(const Vector3& p) {
  // Being a bitwise test, 0.0 and -0.0 count as different, while a NaN with the same bits counts
  // as unchanged.
  if (std::memcmp(&p, &localPosition_, sizeof p) == 0) return;
  localPosition_ = p;
  Touch();
}

Transform::~Transform() = default;

void Transform::Touch() {
  stamp_ = Tick();
  if (isRect_) MarkLayoutDirty();
}

void Transform::MarkLayoutDirty() {
  layoutDirty_ = true;
  // Stopping at the first marked parent relies on a marked rectangle's own parents being marked
  // already. Clearing a parent while a child stays marked would break that, and later changes
  // below would not reach the top.
  for (Transform* p = parent_; p && !p->layoutDirty_; p = p->parent_) p->layoutDirty_ = true;
}

uint64_t Transform::changeStamp(const Transform* upTo) const {
  uint64_t newest = 0;
  // upTo itself is left out. With stamps 5 here, 12 on the parent and 9 on the grandparent the
  // result is 12, or 5 when upTo is the parent.
  for (const Transform* t = this; t && t != upTo; t = t->parent_) newest = std::max(newest, t->stamp_);
  return newest;
}

void Transform::SetLocalRotation(const Quaternion& q) {
  localRotation_ = glm::normalize(q);
  Touch();
}

Vector3 Transform::localEulerAngles() const {
  return Rotation::ToEuler(localRotation_);
}
void Transform::SetLocalEulerAngles(const Vector3& d) {
  localRotation_ = Rotation::Euler(d.x, d.y, d.z);
  Touch();
}

Vector3 Transform::position() const {
  // The local position lies in the parent's space, so only the parent's matrix applies; this
  // transform's own rotation and scale do not move its origin.
  return parent_ ? Vector3(parent_->localToWorldMatrix() * Vector4(localPosition_, 1)) : localPosition_;
}

void Transform::SetPosition(const Vector3& p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  Touch();
}

Quaternion Transform::rotation() const {
  // Normalised at each level so rounding errors do not build up along a deep chain.
  return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

void Transform::SetRotation(const Quaternion& q) {
  // Solves parent * local = q for local, hence the inverse on the left.
  localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * q : q);
  Touch();
}

Vector3 Transform::eulerAngles() const {
  return Rotation::ToEuler(rotation());
}
void Transform::SetEulerAngles(const Vector3& d) {
  SetRotation(Rotation::Euler(d.x, d.y, d.z));
}

Vector3 Transform::lossyScale() const {
  // A plain per-axis product that ignores rotation, so it is only approximate when a rotated child
  // sits under an unevenly scaled parent.
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetForward(const Vector3& f) {
  SetRotation(Rotation::LookRotation(f, Vector3(0, 1, 0)));
}

Matrix4 Transform::localToWorldMatrix() const {
  // Applied right to left: scale, then rotate, then translate. Another order would scale or rotate
  // the offset too.
  Matrix4 local = glm::translate(Matrix4(1), localPosition_) * glm::mat4_cast(localRotation_) *
                  glm::scale(Matrix4(1), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Matrix4 Transform::worldToLocalMatrix() const {
  return glm::inverse(localToWorldMatrix());
}

Vector3 Transform::TransformPoint(const Vector3& p) const {
  return Vector3(localToWorldMatrix() * Vector4(p, 1));
}
Vector3 Transform::InverseTransformPoint(const Vector3& p) const {
  return Vector3(worldToLocalMatrix() * Vector4(p, 1));
}
Vector3 Transform::InverseTransformDirection(const Vector3& d) const {
  // Undoes rotation only, so length is kept; InverseTransformVector also undoes scale.
  return glm::inverse(rotation()) * d;
}
Vector3 Transform::TransformVector(const Vector3& v) const {
  // A w of 0 drops the translation, as a vector has no position.
  return Vector3(localToWorldMatrix() * Vector4(v, 0));
}
Vector3 Transform::InverseTransformVector(const Vector3& v) const {
  return Vector3(worldToLocalMatrix() * Vector4(v, 0));
}

void Transform::Translate(const Vector3& delta, Space space) {
  if (space == Space::World)
    SetPosition(position() + delta);
  else
    SetPosition(position() + TransformDirection(delta));
}

void Transform::Rotate(const Vector3& e, Space space) {
  Quaternion q = Rotation::Euler(e.x, e.y, e.z);
  if (space == Space::Self) {
    // Multiplying on the right turns about the transform's own axes; the world branch multiplies
    // on the left to turn about the world's.
    localRotation_ = glm::normalize(localRotation_ * q);
    Touch();
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::Rotate(const Vector3& axis, float degrees, Space space) {
  Quaternion q = Rotation::AngleAxis(degrees, axis);
  if (space == Space::Self) {
    localRotation_ = glm::normalize(localRotation_ * q);
    Touch();
  } else {
    SetRotation(q * rotation());
  }
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float degrees) {
  Quaternion q = Rotation::AngleAxis(degrees, axis);
  // Turns the offset from the pivot: from (2,0,0), half a turn about y around (1,0,0) ends at
  // (0,0,0).
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::LookAt(const Vector3& target, const Vector3& worldUp) {
  Vector3 f = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (glm::dot(f, f) < 1e-12f) return;
  SetRotation(Rotation::LookRotation(f, worldUp));
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

void Transform::DetachFromParent() {
  if (Engine* e = Engine::Current()) e->HierarchyChanged();
  // Afterwards the transform is in neither a child list nor the root list, so the caller has to
  // insert it again, as SetParent does.
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
    Touch();
  } else if (Engine* e = Engine::Current()) {
    e->RemoveRoot(&sceneObject());
  }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // IsChildOf also counts the transform itself, so this refuses self-parenting as well as cycles,
  // which would make the upward walks endless.
  if (parent && parent->IsChildOf(this)) {
    Console::Error("SetParent: '" + sceneObject().Name() + "' cannot become a child of its own descendant");
    return;
  }
  SceneObject& self = sceneObject();
  // Activity, scene and world pose must be read before detaching, while the old parents still
  // contribute to them.
  bool wasActive = self.activeInHierarchy();
  int scene = self.sceneHandle();
  Vector3 pos = position();
  Quaternion rot = rotation();
  Vector3 scale = lossyScale();

  DetachFromParent();
  if (parent) {
    parent_ = parent;
    // Comes after parent_ is set, so a rectangle marks its new parents for layout.
    Touch();
    parent->children_.push_back(this);
  } else {
    self.sceneHandle_ = scene;
    if (Engine* e = Engine::Current()) e->AddRoot(&self);
  }
  if (Engine* e = Engine::Current()) e->HierarchyChanged();
  if (worldPositionStays) {
    SetPosition(pos);
    SetRotation(rot);
    // World scale (6,6,6) under a parent of (2,3,0) becomes local (3,2,0); the flattened axis
    // cannot be recovered.
    localScale_ = parent_ ? SafeDivide(scale, parent_->lossyScale()) : scale;
    Touch();
  }
  bool nowActive = self.activeInHierarchy();
  if (wasActive != nowActive) self.PropagateActivation(nowActive);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[index];
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    // With no slash left, substr takes the whole rest. "Arm/Hand" looks up "Arm", then "Hand"
    // below it. The first live match is final: a later sibling of the same name is not tried.
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : t->children_)
      if (c->sceneObject().Name() == name && !c->sceneObject().IsDestroyed()) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  // Still at the start means the path was empty, which finds nothing rather than this transform.
  return t == this ? nullptr : const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  if (parent_) {
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
  }
  Engine* e = Engine::Current();
  return e ? e->RootIndex(&sceneObject()) : 0;
}

void Transform::SetSiblingIndex(int index) {
  if (parent_) {
    if (Engine* e = Engine::Current()) e->HierarchyChanged();
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // The index counts places after removal: moving A to 1 in A, B, C gives B, A, C.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
  } else if (Engine* e = Engine::Current()) {
    e->MoveRoot(&sceneObject(), index);
  }
}

void Transform::SetAsLastSibling() {
  // Far beyond real child counts; for a parented transform the clamp turns it into the last place.
  SetSiblingIndex(1 << 30);
}

void Transform::DetachChildren() {
  // SetParent erases from children_, which would invalidate a loop running over it directly.
  std::vector<Transform*> copy = children_;
  for (Transform* c : copy) c->SetParent(nullptr, true);
}

// Takes over the local pose only; parent and children stay as they are.
void Transform::CopyFrom(const Transform& other) {
  localPosition_ = other.localPosition_;
  localRotation_ = other.localRotation_;
  localScale_ = other.localScale_;
  Touch();
}

}  // namespace gm
