/*
 * Ties the base class's count to a whole game: its start calls BeginCount, its completion
 * EndCount, and the judgement reads the car's overall precision.
 */
#include "game/daily/RepairTimeTracker.h"

#include "game/core/Manager.h"
#include "game/core/RepairableObject.h"

namespace Gearmend {

float RepairTimeTracker::Precision(const RepairableObject& car) const {
  return car.Precision();
}

void RepairTimeTracker::SubscribeEvents() {
  UnsubscribeEvents();
  Manager::OnGameStarted.Add(this, &RepairTimeTracker::Started);
  Manager::OnGameComplete.Add(this, &RepairTimeTracker::Completed);
}

void RepairTimeTracker::UnsubscribeEvents() {
  Manager::OnGameStarted.Remove(this, &RepairTimeTracker::Started);
  Manager::OnGameComplete.Remove(this, &RepairTimeTracker::Completed);
}

void RepairTimeTracker::Started(int) {
  BeginCount();
}

// The event's own values are ignored, since the base class reads the current car through
// Precision.
void RepairTimeTracker::Completed(float, int) {
  EndCount();
}

}  // namespace Gearmend
