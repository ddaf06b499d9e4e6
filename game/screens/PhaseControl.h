#pragma once
#include <functional>

#include "game/screens/AlphaAnim.h"

namespace Gearmend {

// The panel holding the finished-phase button. In the surface phases (polishing and painting) an animated
// show waits until the finger lifts or the car reports the phase complete, so the button never appears
// under a working finger.
class PhaseControl : public AlphaAnim {
 public:
  void SetActive(bool active, bool immediate = false, std::function<void()> onComplete = {}) override;
  // True in the phases whose shows are held back (0 and 1).
  static bool CheckPhase();
  // A show is waiting for the finger or the phase.
  bool ShowPending() const { return _pending; }

 protected:
  void OnDestroy() override;

 private:
  void InputChanged(bool input);
  void PhaseCompleted(int phase);
  void ShowStored();
  void CancelPending();

  std::function<void()> _onComplete;
  bool _pending = false;
};

}  // namespace Gearmend
