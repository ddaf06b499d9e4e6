#pragma once
#include <functional>

#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"

namespace gm {
class Button;
class Label;
}  // namespace gm

namespace Gearmend {

// The missed-spots panel: fix them for a rewarded video, or carry on.
class Inaccuracy : public AlphaAnim {
 public:
  static constexpr const char* Singular = "YOU MISSED A SPOT";
  static constexpr const char* Plural = "YOU MISSED FEW SPOTS";

  gm::Ref<gm::Label> label;
  // The panel's two buttons, wired to Fix and Continue when the panel is created (either may be absent).
  gm::Ref<gm::Button> fixButton;
  gm::Ref<gm::Button> continueButton;
  // The interface's finished-phase action, run again when the player carries on.
  std::function<void()> done;

  void Show();
  void Hide(bool immediate);
  // Rewarded video in the continue placement; on success the panel hides and the fixing pass starts.
  void Fix();
  // The panel hides, the finished-phase action runs again, then quality control is declined.
  void Continue();

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  uint64_t _fixClick = 0;
  uint64_t _continueClick = 0;
};

}  // namespace Gearmend
