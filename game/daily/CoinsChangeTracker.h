#pragma once
#include "game/daily/BaseEventTracker.h"

namespace Gearmend {

// Coins gained (or spent) count their amount; the coins at the start of tracking are the first reference,
// so what came before the quest began does not count.
class CoinsChangeTracker : public BaseEventTracker {
 public:
  void StartTracking() override;

 protected:
  explicit CoinsChangeTracker(bool gained) : _gained(gained) {}
  void SubscribeEvents() override;
  void UnsubscribeEvents() override;

 private:
  void Changed(int value);

  const bool _gained;
  int _prevoiusValue = 0;
};

}  // namespace Gearmend
