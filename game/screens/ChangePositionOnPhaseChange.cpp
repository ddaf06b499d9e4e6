/*
 * Combines a visible banner and a listed phase into one condition and has the position updated
 * when either of them changes. Both events end in the base class's UpdatePosition, but a phase
 * change may first wait in a routine.
 */
#include "game/screens/ChangePositionOnPhaseChange.h"

#include <algorithm>

#include "game/core/Manager.h"
#include "game/screens/Banner.h"

namespace Gearmend {

bool ChangePositionOnPhaseChange::CheckCoditions() {
  return ADs::Banner::IsActive() && std::find(phases.begin(), phases.end(), Manager::Phase()) != phases.end();
}

void ChangePositionOnPhaseChange::OnCreate() {
  BaseChangePosition::OnCreate();
  ADs::Banner::BannerActivationChanged.Add(this, &ChangePositionOnPhaseChange::BannerChanged);
  Manager::OnPhaseChange.Add(this, &ChangePositionOnPhaseChange::PhaseChanged);
}

void ChangePositionOnPhaseChange::OnDestroy() {
  // These mirror the Add calls in OnCreate, so the static events hold no handler of a destroyed
  // object.
  ADs::Banner::BannerActivationChanged.Remove(this, &ChangePositionOnPhaseChange::BannerChanged);
  Manager::OnPhaseChange.Remove(this, &ChangePositionOnPhaseChange::PhaseChanged);
}

void ChangePositionOnPhaseChange::BannerChanged(bool) {
  UpdatePosition();
}

void ChangePositionOnPhaseChange::PhaseChanged(int) {
  if (delay <= 0 || !sceneObject().activeInHierarchy()) {
    UpdatePosition();
    return;
  }
  // The latest phase change wins; the position is read from the state when the delay ends.
  if (_pending.IsRunning()) StopRoutine(_pending);
  // With a delay of 2, changes at 10 s and 11 s give one update at about 13 s.
  _pending = StartRoutine(UpdateLater());
}

gm::Routine ChangePositionOnPhaseChange::UpdateLater() {
  co_await gm::WaitSeconds(delay);
  UpdatePosition();
}

}  // namespace Gearmend
