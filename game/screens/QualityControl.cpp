/*
 * Fades the panel in, fills its bar by elapsed time and then runs the stored completion. Counting
 * starts in the fade's own callback, so the fade takes nothing from the bar's time.
 */
#include "game/screens/QualityControl.h"

#include <utility>

#include "platform/core/Ref.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Image.h"

namespace Gearmend {

void QualityControl::SetFill(float value) {
  if (progressBar) progressBar->SetFillAmount(value);
}

void QualityControl::Show(std::function<void()> onComplete) {
  SetFill(0);
  _onComplete = std::move(onComplete);
  _active = false;
  gm::Ref<QualityControl> self(this);
  SetActive(true, false, [self] {
    if (!self) return;
    self->_initialTime = gm::Time::time();
    self->_active = true;
  });
}

void QualityControl::OnUpdate() {
  if (!_active) return;
  float fill = gm::Mathf::Clamp01((gm::Time::time() - _initialTime) * FillSpeed);
  SetFill(fill);
  if (fill < 1) return;
  _active = false;
  auto action = std::move(_onComplete);
  // The state is cleared before the call, so a completion that calls Show again keeps its new
  // action.
  _onComplete = nullptr;
  if (action) action();
}

}  // namespace Gearmend
