/*
 * Counts a step when the painting phase ends with enough colours used; too few report no failure,
 * and SetTresholds returns colorsToUse unscaled.
 */
#include "game/daily/MultiColorPaintingTracker.h"

#include "game/core/Manager.h"
#include "game/core/Painter.h"

namespace Gearmend {

int MultiColorPaintingTracker::SetTresholds(Quest* quest, float multiplier) {
  BaseEventTracker::SetTresholds(quest, multiplier);
  return colorsToUse;
}

void MultiColorPaintingTracker::PhaseEnded(int phase) {
  if (phase != _phase) return;
  if (static_cast<int>(Painter::UsedColors().size()) >= colorsToUse) Inform(1);
}

}  // namespace Gearmend
