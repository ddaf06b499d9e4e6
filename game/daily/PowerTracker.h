#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// Ending the dyno phase with the car's power ratio at or above powerRatioTreshold counts one; below it is a
// failure. Drawn only once the dyno is unlocked.
class PowerTracker : public BaseEventTracker {
 public:
  float powerRatioTreshold = 0.8f;
  bool IsAvaible() override;
  int SetTresholds(Quest* quest, float multiplier) override;

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Ended(int phase);

  int _phase = 3;
  float _basePowerRatioTreshold = 0.8f;
  bool _baseTaken = false;
};

}  // namespace Gearmend
