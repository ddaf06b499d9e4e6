#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "game/screens/AlphaAnim.h"
#include "platform/core/Ref.h"
#include "platform/math/MathTypes.h"

namespace gm {
class Sequence;
}

namespace Gearmend {

// The settings button of the HUD with its sliding panel (vibration and reminder switches): the panel
// slides out and then its labels; closing slides the labels back first, then the panel, which is then
// switched off. Hiding the button while the panel is out slides the panel closed too.
class SettingsButton : public AlphaAnim {
 public:
  // Set in the scene.
  gm::Ref<gm::Transform> panel;
  std::vector<gm::Ref<gm::Transform>> labels;
  float showingDuration = 1, labelShowingDuration = 0.5f;
  gm::Vector3 shownPosition{0, 0, 0}, hiddenPosition{0, 0, 0};
  gm::Vector3 labelShownPosition{0, 0, 0}, labelHiddenPosition{0, 0, 0};

  void ToggleSettings();
  void Show();
  void Hide();
  void HidePanel();
  void SetActive(bool active, bool immediate = false, std::function<void()> onComplete = {}) override;

  bool shown() const { return _shown; }

 protected:
  void OnDestroy() override;

 private:
  void Stop(std::shared_ptr<gm::Sequence>& sequence);

  bool _shown = false;
  std::shared_ptr<gm::Sequence> _showing, _hiding;
};

}  // namespace Gearmend
