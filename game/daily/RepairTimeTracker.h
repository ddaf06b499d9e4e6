#pragma once
#include "game/daily/TimedTracker.h"

namespace Gearmend {

// A whole car restored quickly and well: the count restarts with each game and the car's overall precision
// is judged at completion. A game already running when the quest begins is judged at its completion.
class RepairTimeTracker : public TimedTracker {
 public:
  RepairTimeTracker() : TimedTracker(300) {}

 protected:
  float Precision(const RepairableObject& car) const override;
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Started(int phase);
  void Completed(float precision, int power);
};

}  // namespace Gearmend
