/*
 * Animates a bar towards a goal that the derived class supplies through UpdateFill. StartProgress
 * must run at each showing: it sets the delay and rearms the arrival step, which MoveFill takes
 * once when the bar reaches its goal.
 */
#include "game/screens/ProgressPanel.h"

#include <cmath>
#include <string>

#include "game/core/Manager.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace Gearmend {

void ProgressPanel::StartProgress() {
  if (continueButton) continueButton->SetActiveImmediate(false);
  _continueShown = false;
  _animationTime = gm::Time::time() + 0.5f;
}

void ProgressPanel::MoveFill(float f, bool immediate, gm::Label* percentage) {
  if (!bar) return;
  float fill = immediate ? f : gm::Mathf::Lerp(bar->fillAmount(), f, gm::Time::deltaTime() * 5);
  // Easing alone only creeps closer, so the last half percent is jumped; the test below then sees
  // an exact arrival.
  if (std::abs(f - fill) < 0.005f) fill = f;
  bar->SetFillAmount(fill);
  if (std::abs(f - fill) >= 0.005f) {
    Manager::Vibrate();
  } else if (!_continueShown) {
    _continueShown = true;
    if (continueButton) continueButton->SetActive(true, false, {});
    Arrived();
  }
  // Rounded to whole percents, so 0.456 reads 46% and the text is rewritten only when that number
  // changes.
  int value = static_cast<int>(std::lround(fill * 100));
  if (value != _intValue) {
    _intValue = value;
    if (percentage) percentage->SetText(std::to_string(value) + "%");
  }
}

void ProgressPanel::PopUnlocked() {
  if (unlocked) unlocked->transform().SetLocalScale(gm::Vector3(1.5f));
}

void ProgressPanel::OnUpdate() {
  if (unlocked) {
    gm::Vector3 s = unlocked->transform().localScale();
    // The clamp keeps a long frame from overshooting the normal size.
    unlocked->transform().SetLocalScale(s + (gm::Vector3(1) - s) *
                                                gm::Mathf::Clamp01(gm::Time::deltaTime() * 15));
  }
  if (gm::Time::time() >= _animationTime && Active()) UpdateFill(false);
}

}  // namespace Gearmend
