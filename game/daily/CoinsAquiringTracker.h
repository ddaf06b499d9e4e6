#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// Coins gained count their amount; the coins at the start of tracking are the first reference.
class CoinsAquiringTracker : public BaseEventTracker {
 public:
  void StartTracking() override;

 protected:
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Changed(int value);

  int _prevoiusValue = 0;
};

}  // namespace Gearmend
