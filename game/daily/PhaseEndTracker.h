#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// A tracker that judges the car when a phase ends (the manager's OnPhaseEnded, with the phase).
class PhaseEndTracker : public BaseEventTracker {
 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;
  virtual void PhaseEnded(int phase) = 0;
};

}  // namespace Gearmend
