#pragma once
#include "platform/core/Component.h"

namespace gm {

class SceneObject;

// Opacity and touch handling for a panel and everything under it. Opacities multiply down the hierarchy;
// with blocksTouches off, touches pass through the panel's elements to whatever lies below; with
// interactable off, its buttons ignore touches (they still block them).
class PanelGroup final : public Component {
 public:
  float alpha() const { return alpha_; }
  void SetAlpha(float a) { alpha_ = a < 0 ? 0 : (a > 1 ? 1 : a); }
  bool blocksTouches() const { return blocksTouches_; }
  void SetBlocksTouches(bool b) { blocksTouches_ = b; }
  bool interactable() const { return interactable_; }
  void SetInteractable(bool i) { interactable_ = i; }
  bool ignoreParentGroups() const { return ignoreParents_; }
  void SetIgnoreParentGroups(bool i) { ignoreParents_ = i; }

  // The combined effect of the groups on the object and its parents.
  static float EffectiveAlpha(const SceneObject& o);
  static bool TouchesAllowed(const SceneObject& o);
  static bool Interactable(const SceneObject& o);

 private:
  float alpha_ = 1;
  bool blocksTouches_ = true, interactable_ = true, ignoreParents_ = false;
};

}  // namespace gm
