#include "game/screens/PhaseControl.h"

#include <utility>

#include "game/core/Control.h"
#include "game/core/Manager.h"

namespace Gearmend {

bool PhaseControl::CheckPhase() {
  int phase = Manager::Phase();
  return phase == 0 || phase == 1;
}

void PhaseControl::SetActive(bool active, bool immediate, std::function<void()> onComplete) {
  // Any other request supersedes a show still waiting; its action is dropped with it.
  CancelPending();
  if (!active || immediate || !CheckPhase() || !Control::Input) {
    // With no finger on the screen there is nothing to wait for.
    AlphaAnim::SetActive(active, immediate, std::move(onComplete));
    return;
  }
  _onComplete = std::move(onComplete);
  _pending = true;
  Control::OnInputChange.Remove(this, &PhaseControl::InputChanged);
  Control::OnInputChange.Add(this, &PhaseControl::InputChanged);
  Manager::OnPhaseComplete.Remove(this, &PhaseControl::PhaseCompleted);
  Manager::OnPhaseComplete.Add(this, &PhaseControl::PhaseCompleted);
}

void PhaseControl::InputChanged(bool input) {
  if (!input) ShowStored();
}

void PhaseControl::PhaseCompleted(int) {
  ShowStored();
}

void PhaseControl::ShowStored() {
  if (!_pending) return;
  auto action = std::move(_onComplete);
  CancelPending();
  AlphaAnim::SetActive(true, false, std::move(action));
}

void PhaseControl::CancelPending() {
  _pending = false;
  _onComplete = nullptr;
  // Both ways out are dropped together, so a later lift or phase end cannot show the panel again.
  Control::OnInputChange.Remove(this, &PhaseControl::InputChanged);
  Manager::OnPhaseComplete.Remove(this, &PhaseControl::PhaseCompleted);
}

void PhaseControl::OnDestroy() {
  CancelPending();
}

}  // namespace Gearmend
