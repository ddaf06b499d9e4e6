#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// Ending phase phaseToIgnore (not while fixing) with its precision below ignoreTreshold counts one; above it
// is a failure.
class IgnorePhaseTracker : public BaseEventTracker {
 public:
  int phaseToIgnore = 0;
  float ignoreTreshold = 0.02f;
  int SetTresholds(Quest* quest, float multiplier) override;

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Ended(int phase);

  float _baseIgnoreTreshold = 0.02f;
  bool _baseTaken = false;
};

}  // namespace Gearmend
