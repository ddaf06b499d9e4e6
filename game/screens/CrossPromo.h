#pragma once
#include <memory>

#include "game/core/BaseObject.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace gm {
class RenderTexture;
class SceneObject;
}  // namespace gm

namespace Halvix::CrossPromo {
class CrossPromoService;
class EmbeddedSquare;
}  // namespace Halvix::CrossPromo

namespace Gearmend {

class AlphaAnim;

// The video square in the game's menu: plays the maker's other games' clips (the cross-promotion service's
// video square ad, default placement) into the panel's render texture, one game after another. Shown only
// outside store review and when the remote value "CROSS_PROMO_ENABLED" is true; while no square is ready it
// looks again every RetrySeconds. It sits on an always-active holder so its waiting goes on while the
// fading panel is hidden. A press on the panel's button clicks the square.
class CrossPromo : public BaseObject {
 public:
  static constexpr const char* EnabledKey = "CROSS_PROMO_ENABLED";
  static constexpr double RetrySeconds = 2;

  // Scene-set.
  gm::Ref<AlphaAnim> panel;
  std::shared_ptr<gm::RenderTexture> renderTexture;
  gm::Ref<gm::SceneObject> host;

  static CrossPromo* Instance();
  // Takes this service instead of the kit's (tests).
  void UseService(std::shared_ptr<Halvix::CrossPromo::CrossPromoService> service);
  void Show();
  void Hide();
  void OnClick();
  bool SquareShown() const { return square_ != nullptr; }
  bool Waiting() const { return waiting_.IsRunning(); }
  const std::shared_ptr<Halvix::CrossPromo::EmbeddedSquare>& square() const { return square_; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Initialize();
  bool ShowingAllowed();
  void ShowAd();
  void OnSquareHidden();
  gm::Routine WaitForAd();

  std::shared_ptr<Halvix::CrossPromo::CrossPromoService> service_;
  std::shared_ptr<Halvix::CrossPromo::EmbeddedSquare> square_;
  gm::RoutineHandle waiting_;
  bool initialized_ = false;
  bool wanted_ = false;  // a Show came before the kit was ready
};

}  // namespace Gearmend
