#pragma once
#include <functional>
#include <memory>

#include "game/core/AnimationData.h"
#include "game/core/Property.h"
#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"
#include "platform/math/Curve.h"

namespace gm {
class Image;
}

namespace Gearmend {

// The rating prompt after the player unlocked something: asks for a rating in the store unless the store
// is reviewing the game, rating is off remotely or the player has rated already; in those cases it hides at
// once and the flow goes on.
class RateUs : public AlphaAnim {
 public:
  static constexpr float RaysSpeed = -45;

  // Set in the scene.
  gm::Ref<gm::Transform> rays, accept;
  gm::Ref<gm::Image> star;
  gm::Curve shake = gm::Curve::Linear(0, 0, 1, 0);

  void Show(std::function<void()> onHide);
  void Hide(bool immediate);
  void Accept();

  // "rate_done": the player has been to the store's rating.
  Property<bool>& Done();
  bool shaking() const { return _animation.IsPlaying(); }

 protected:
  void OnCreate() override;
  void OnUpdate() override;

 private:
  std::function<void()> _onHide;
  AnimationData _animation;
  std::unique_ptr<Property<bool>> _done;
};

}  // namespace Gearmend
