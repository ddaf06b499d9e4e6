/*
 * Routes Manager::OnPhaseEnded to the derived tracker's PhaseEnded, removing before adding so that
 * subscribing twice does not judge twice.
 */
#include "game/daily/PhaseEndTracker.h"

#include "game/core/Manager.h"

namespace Gearmend {

void PhaseEndTracker::SubscribeEvents() {
  Manager::OnPhaseEnded.Remove(this, &PhaseEndTracker::PhaseEnded);
  Manager::OnPhaseEnded.Add(this, &PhaseEndTracker::PhaseEnded);
}

void PhaseEndTracker::UnsubscribeEvents() {
  Manager::OnPhaseEnded.Remove(this, &PhaseEndTracker::PhaseEnded);
}

}  // namespace Gearmend
