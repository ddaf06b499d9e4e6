#pragma once
#include "game/daily/PhaseEndTracker.h"

namespace Gearmend {

// Ending phase phaseToIgnore (not while fixing) with its precision below ignoreTreshold counts one; above it
// is a failure.
class IgnorePhaseTracker : public PhaseEndTracker {
 public:
  int phaseToIgnore = 0;
  float ignoreTreshold = 0.02f;
  int SetTresholds(Quest* quest, float multiplier) override;

 protected:
  void PhaseEnded(int phase) override;

 private:
  ScaledTreshold _ignoreTresholdScale;
};

}  // namespace Gearmend
