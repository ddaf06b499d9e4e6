#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"

namespace gm {

class Camera;
class RectTransform;

// The root of an interface tree, drawn flat over the screen. Its layout is authored at a reference
// resolution (1080x1920 portrait) and scaled to the screen: the scale blends the width and height ratios
// (in log space) by matchWidthOrHeight, 0 following the width and 1 the height. Canvases draw by sorting
// order; one bound to a camera draws right after that camera (so later cameras draw over it), others over
// everything. Needs a RectTransform (added on creation if missing).
class Canvas : public Component {
 public:
  Vector2 referenceResolution() const { return reference_; }
  void SetReferenceResolution(Vector2 r) { reference_ = r; }
  float matchWidthOrHeight() const { return match_; }
  void SetMatchWidthOrHeight(float m) { match_ = m; }
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int o) { sortingOrder_ = o; }
  Camera* camera() const;
  void SetCamera(Camera* c);

  // Pixels per reference unit on a screen of this size.
  float ScaleFor(int screenWidth, int screenHeight) const;
  float scaleFactor() const;
  RectTransform& rectTransform() const;
  // Whether this canvas has no canvas above it.
  bool isRoot() const;

  // Lays out every canvas now (done before each pointer event and each drawing anyway).
  static void ForceUpdateCanvases();

 protected:
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Vector2 reference_{1080, 1920};
  float match_ = 0.5f;
  int sortingOrder_ = 0;
  Ref<Camera> camera_;
};

}  // namespace gm
