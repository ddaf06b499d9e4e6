#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/math/MathTypes.h"
#include "platform/ui/Rect.h"

namespace gm {

class QuadBatch;
class RectTransform;

// Something the interface draws in its rectangle: an image or a label. Raycast targets take touches.
class Graphic : public Component {
 public:
  Color color() const { return color_; }
  void SetColor(const Color& c) { color_ = c; }
  bool raycastTarget() const { return raycastTarget_; }
  void SetRaycastTarget(bool r) { raycastTarget_ = r; }
  // A multiplier that buttons use for their pressed and disabled looks.
  Color stateTint() const { return tint_; }
  void SetStateTint(const Color& c) { tint_ = c; }

  RectTransform* rectTransform() const;

  // Adds its quads (toScreen maps its rectangle's space to screen pixels; pixelScale is pixels per unit).
  virtual void Populate(QuadBatch& out, const Matrix4& toScreen, float pixelScale, const Color& tint) = 0;

 protected:
  static void AddQuad(QuadBatch& out, const Matrix4& toScreen, const Rect& r, const Vector4& uv,
                      const Color& c, const std::shared_ptr<class Texture>& texture);

 private:
  Color color_ = Color::White();
  Color tint_ = Color::White();
  bool raycastTarget_ = true;
};

}  // namespace gm
