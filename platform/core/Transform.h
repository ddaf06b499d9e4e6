#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/math/MathTypes.h"

namespace gm {

enum class Space { Self, World };

// Position, rotation and scale relative to the parent, and the place in the hierarchy.
class Transform : public Component {
 public:
  Transform();
  ~Transform() override;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    Touch();
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(const Quaternion& q);
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(const Vector3& s) {
    localScale_ = s;
    Touch();
  }
  Vector3 localEulerAngles() const;
  void SetLocalEulerAngles(const Vector3& degrees);

  Vector3 position() const;
  void SetPosition(const Vector3& p);
  Quaternion rotation() const;
  void SetRotation(const Quaternion& q);
  Vector3 eulerAngles() const;
  void SetEulerAngles(const Vector3& degrees);
  Vector3 lossyScale() const;

  Vector3 forward() const { return rotation() * Vector3(0, 0, 1); }
  Vector3 right() const { return rotation() * Vector3(1, 0, 0); }
  Vector3 up() const { return rotation() * Vector3(0, 1, 0); }
  void SetForward(const Vector3& f);

  Matrix4 localToWorldMatrix() const;
  Matrix4 worldToLocalMatrix() const;
  Vector3 TransformPoint(const Vector3& p) const;
  Vector3 InverseTransformPoint(const Vector3& p) const;
  Vector3 TransformDirection(const Vector3& d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(const Vector3& d) const;
  Vector3 TransformVector(const Vector3& v) const;
  Vector3 InverseTransformVector(const Vector3& v) const;

  void Translate(const Vector3& delta, Space space = Space::Self);
  void Rotate(const Vector3& eulerDegrees, Space space = Space::Self);
  void Rotate(const Vector3& axis, float degrees, Space space = Space::Self);
  void RotateAround(const Vector3& point, const Vector3& axis, float degrees);
  void LookAt(const Vector3& target, const Vector3& worldUp = Vector3(0, 1, 0));

  Transform* parent() const { return parent_; }
  Transform* root();
  // worldPositionStays keeps the world pose; otherwise the local pose is kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  // A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();

  // When this transform's own pose (local position, rotation, scale or parent) last changed: a stamp from
  // one clock that only goes forward, shared by all transforms. Caches of world poses compare changeStamp
  // with the stamp they were made at: a newer stamp means the world pose may have changed.
  uint64_t localStamp() const { return stamp_; }
  // The newest stamp of this transform and its parents below `upTo` (all of them when null): what its world
  // pose (relative to upTo) depends on.
  uint64_t changeStamp(const Transform* upTo = nullptr) const;

  // Whether this is an interface rectangle (RectTransform), so per-frame walks need no dynamic_cast.
  bool isRect() const { return isRect_; }

 protected:
  explicit Transform(bool isRect);
  // Sets the local position only when it differs bit for bit, so an unchanged pose keeps its stamp and
  // the caches that compare stamps stay valid.
  void SetLocalPositionIfChanged(const Vector3& p);
  // Layout bookkeeping of interface rectangles: set when this rectangle's pose changes or something under
  // it does (a touched rectangle marks its parents up to the first already marked one), cleared by the
  // layout pass once it has placed the subtree, so a pass can skip subtrees nothing has moved in.
  bool layoutDirty() const { return layoutDirty_; }
  void ClearLayoutDirty() { layoutDirty_ = false; }
  void MarkLayoutDirty();

  // Subclasses (UI rects) copy their own fields when one replaces another.
  virtual void CopyFrom(const Transform& other);

 private:
  friend class SceneObject;
  friend class Engine;
  void DetachFromParent();
  void Touch();

  Vector3 localPosition_{0, 0, 0};
  Quaternion localRotation_{1, 0, 0, 0};
  Vector3 localScale_{1, 1, 1};
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t stamp_;
  bool isRect_ = false;
  bool layoutDirty_ = true;
};

}  // namespace gm

#include "platform/core/SceneObject.h"
