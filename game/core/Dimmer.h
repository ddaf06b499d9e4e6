#pragma once
#include <functional>

#include "game/core/BaseObject.h"
#include "platform/core/Ref.h"
#include "platform/math/Curve.h"
#include "platform/render/SpriteRenderer.h"

namespace Gearmend {

// The full-screen fader used for every cut: a child of the main camera placed just in front of its near
// plane. It is active only while fading. The callback runs once, when the screen is covered.
class Dimmer : public BaseObject {
 public:
  // Normalised time to opacity: 0 at 0, covered at 0.5, 0 again at 1.
  gm::Curve curve;
  // Seconds of a full fade in and out.
  float duration = 0.5f;

  // Fade in and out, calling onCoverage when covered.
  void Execute(float near, std::function<void()> onCoverage);
  // Fade in and hold covered until Hide.
  void Show(float near, std::function<void()> onCoverage);
  // On to clear, dropping any pending callback; nothing when inactive. A fade past its cover goes on from
  // where it is and one still darkening turns back from its present opacity, so the screen never darkens
  // again on the way out; either way it is clear within half the duration.
  void Hide();
  // Places the fader just in front of a near plane at this distance.
  void Place(float near);

  bool IsActive() const;
  // The opacity of this frame.
  float Alpha() const { return _alpha; }

 protected:
  void OnUpdate() override;

 private:
  void Begin(float near, std::function<void()> onCoverage, float max);
  void ApplyAlpha();
  // The fade's point now: 0 to _max.
  float Point() const;

  gm::Ref<gm::SpriteRenderer> _renderer;
  std::function<void()> _onCoverage;
  float _initialTime = 0;
  float _max = 1;
  float _alpha = 0;
  int _run = 0;  // counts fades, so a callback that starts a new fade is not cut short
};

}  // namespace Gearmend
