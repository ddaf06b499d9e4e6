/*
 * Lights the pointer of the current stage and moves the progress bar after the car's precision
 * value. Stage changes arrive by event, while the bar is polled each frame.
 */
#include "game/screens/PhasePrecision.h"

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/math/Mathf.h"
#include "platform/ui/Image.h"

namespace Gearmend {

void PhasePrecision::OnCreate() {
  Manager::OnStageChange.Add(this, &PhasePrecision::StageChanged);
  // The event reports later changes only, so the current stage is applied by hand.
  StageChanged(Manager::Stage());
}

void PhasePrecision::OnDestroy() {
  Manager::OnStageChange.Remove(this, &PhasePrecision::StageChanged);
}

// The roof's pointer is last in the list, so later stages move down by one: stages 0, 1, 2, 3, 4
// give 0, 1, 4, 2, 3.
int PhasePrecision::PointerIndex(int stage) {
  if (stage == 2) return 4;
  return stage > 2 ? stage - 1 : stage;
}

void PhasePrecision::StageChanged(int stage) {
  int index = PointerIndex(stage);
  for (size_t i = 0; i < stagePointers.size(); ++i)
    if (gm::SceneObject* pointer = stagePointers[i].Get()) pointer->SetActive(static_cast<int>(i) == index);
}

void PhasePrecision::OnUpdate() {
  RepairableObject* car = Manager::RepairableObject();
  if (!car || !phaseBar) return;
  float value = car->PhasePrecision;
  float fill = phaseBar->fillAmount();
  // At 0.02 s a frame, a smoothed rise covers a fifth of the gap: from 0.5 towards 1 it reaches
  // 0.6.
  if (Manager::Phase() < 2 || value < fill)
    fill = value;  // the surface phases show the value exactly; a drop shows at once
  else
    fill = gm::Mathf::Lerp(fill, value, gm::Time::deltaTime() * 10);
  phaseBar->SetFillAmount(fill);
}

}  // namespace Gearmend
